#include "engine/blocks/block_files.h"

namespace kavrin::engine {

// Not built yet: these commands do nothing until their module lands.
void WriteBlock(Workspace&) {}
void ReadBlock(Workspace&) {}
void PrintBlock(Workspace&) {}

}  // namespace kavrin::engine
