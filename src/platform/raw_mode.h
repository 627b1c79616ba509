// A terminal in raw mode for the lifetime of a guard: every key reaches the
// program as it is typed, and the terminal's own modes come back on every way
// out, also from a signal handler (the guard is a TerminalHolder of the
// signal relay).
#pragma once

#include <signal.h>
#include <termios.h>

#include "platform/signal_relay.h"

namespace kavrin::platform {

class RawMode final : public TerminalHolder {
 public:
  enum class Depth {
    // Keys one at a time, without echo and without ^C ^Z ^S ^Q acting;
    // output as the terminal processes it. For a wait for one key.
    kKeys,
    // Also 8-bit bytes and output byte for byte (no LF to CR LF), no break
    // or parity handling: for a program that draws the whole screen.
    kFull,
  };

  // Puts the terminal on `fd` into raw mode; see active() for the outcome
  // (errno tells why it failed).
  RawMode(int fd, Depth depth);
  ~RawMode();
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;

  // True while the terminal is in raw mode.
  bool active() const { return active_ != 0; }
  // Puts the terminal's modes back for good. Async-signal-safe (only
  // tcsetattr); safe more than once.
  void restore();

  // For the relay: back to the saved modes while the program is stopped or
  // dies, and raw again, from the modes found then, when it is continued.
  void giveBackTerminal() override;
  void takeTerminalAgain() override;

 private:
  bool enter();

  int fd_;
  Depth depth_;
  termios saved_{};
  volatile sig_atomic_t wanted_ = 0;  // raw mode is asked for
  volatile sig_atomic_t active_ = 0;  // the terminal is in raw mode now
};

}  // namespace kavrin::platform
