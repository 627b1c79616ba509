// Going to a line, or a line and a column, asked for on the message line.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

void GotoLine(Workspace& w);

}  // namespace kavrin::engine
