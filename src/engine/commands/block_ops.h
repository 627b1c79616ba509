// Block copy, move and delete inside the text.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Stores the line (with its blanks up to the cursor), sets blockInsertPos and
// tells whether the block may be copied or moved there.
bool prepareBlockTarget(Workspace& w);

void CopyBlock(Workspace& w);
void MoveBlock(Workspace& w);
void DeleteBlock(Workspace& w);

}  // namespace kavrin::engine
