#include "engine/commands/goto_line.h"

namespace kavrin::engine {

void GotoLine(Workspace&) {}

}  // namespace kavrin::engine
