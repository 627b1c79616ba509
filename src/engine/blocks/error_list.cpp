#include "engine/blocks/error_list.h"

namespace kavrin::engine {

// Not built yet: these commands do nothing until their module lands.
void errorListUpkeep(Workspace&, TextPos, int) {}
void PrevError(Workspace&) {}
void NextError(Workspace&) {}

}  // namespace kavrin::engine
