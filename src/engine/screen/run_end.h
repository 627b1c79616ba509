// Leaving the run with an exit code, from any depth: by Quit, or by an exit
// key read anywhere, a prompt included.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Ends the run from any depth with the exit code: completes the window,
// stores the line, writes the end-of-file mark and the cursor offset.
[[noreturn]] void leave(Workspace& w, int16_t exitCode);

}  // namespace kavrin::engine
