#include "engine/blocks/find_replace.h"

namespace kavrin::engine {

// Not built yet: these commands do nothing until their module lands.
const uint8_t CharClassTable[256] = {};
void Find(Workspace&) {}
void FindReplace(Workspace&) {}
void RepeatFind(Workspace&) {}

}  // namespace kavrin::engine
