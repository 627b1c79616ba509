// The command loop: before every key the line is loaded, the cursor moved off
// filler, the window and the status row brought up to date; then one
// character or command is read and carried out.
#pragma once

#include "engine/base/workspace.h"
#include "engine/screen/key_reading.h"

namespace kavrin::engine {

// Carries out what readCommand gave: a character typed or pasted, or a
// command, as the loop does with every key (the change history told first).
void carryOut(Workspace& w, const CommandRead& r);

// The command loop; left only by leaving the run.
[[noreturn]] void commandLoop(Workspace& w);

}  // namespace kavrin::engine
