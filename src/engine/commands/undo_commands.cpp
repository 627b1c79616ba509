#include "engine/commands/undo_commands.h"

namespace kavrin::engine {

void Undo(Workspace&) {}

void Redo(Workspace&) {}

}  // namespace kavrin::engine
