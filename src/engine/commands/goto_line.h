// Going to a line, or a line and a column, asked for on the message line.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Command 54: asks "Go to line: " (the last answer offered again) and moves
// the cursor to LINE or LINE:COL as +LINE:COL places it at start; ^Q^P goes
// back. An empty answer does nothing; one that is no such number is refused
// with a message and asked for again.
void GotoLine(Workspace& w);

}  // namespace kavrin::engine
