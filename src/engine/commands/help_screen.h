// The full-window screen of the keys, as the program's own tables bind them.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

void Help(Workspace& w);

}  // namespace kavrin::engine
