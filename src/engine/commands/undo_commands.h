// Taking changes of the text back, and making them again.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

void Undo(Workspace& w);
void Redo(Workspace& w);

}  // namespace kavrin::engine
