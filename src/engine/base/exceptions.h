// The two ways out of the running code: abandoning a command, caught only at
// the top of the command loop, and leaving the run, caught only by the run
// entry. Leaving does its work first (see leave()); abandoning needs none.
#pragma once

#include <cstdint>

namespace kavrin::engine {

// Thrown to abandon the running command: caught only at the top of the
// command loop.
struct AbandonCommand {};
// Thrown to leave the run with an exit code: caught only by the run entry.
struct LeaveRun {
  int16_t exitCode;
};

// Ends the running command from any depth; the command loop goes on.
[[noreturn]] inline void abandonCommand() {
  throw AbandonCommand{};
}

}  // namespace kavrin::engine
