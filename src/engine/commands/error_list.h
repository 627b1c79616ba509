// Stepping through the caller's list of error places, and keeping the list's
// offsets right while the text changes.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

void PrevError(Workspace& w);
void NextError(Workspace& w);
// Called by adjustPositions after every opening or closing of room.
void errorListUpkeep(Workspace& w, TextPos P, int d);

}  // namespace kavrin::engine
