/*
 * Defines Help with an empty body: a call leaves the workspace unchanged.
 */
#include "engine/commands/help_screen.h"

namespace kavrin::engine {

void Help(Workspace&) {}

}  // namespace kavrin::engine
