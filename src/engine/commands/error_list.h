// Stepping through the caller's list of error places.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

void PrevError(Workspace& w);
void NextError(Workspace& w);

}  // namespace kavrin::engine
