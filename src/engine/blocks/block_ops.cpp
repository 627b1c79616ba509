#include "engine/blocks/block_ops.h"

namespace kavrin::engine {

// Not built yet: these commands do nothing until their module lands.
bool prepareBlockTarget(Workspace&) { return false; }
void CopyBlock(Workspace&) {}
void MoveBlock(Workspace&) {}
void DeleteBlock(Workspace&) {}

}  // namespace kavrin::engine
