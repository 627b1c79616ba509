// The command loop: before every key the line is loaded, the cursor moved off
// filler, the window and the status row brought up to date; then one
// character or command is read and carried out.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// The command loop; left only by leaving the run.
[[noreturn]] void commandLoop(Workspace& w);

}  // namespace kavrin::engine
