// The real terminal as a PC console: the PC screen in memory mirrored onto the
// user's terminal (only what changed, when the program is about to wait for a
// key), and the terminal's key sequences decoded into PC keystrokes.
#pragma once

#include <memory>
#include <string>

#include "platform/pc_console.h"

namespace kavrin::platform {

class TerminalConsole : public PcConsole {
 public:
  // Takes over the terminal on standard input and output (raw mode, autowrap
  // off). Gives null and a one-line message in `error` when they are not a
  // terminal or the terminal type is unknown.
  static std::unique_ptr<TerminalConsole> open(std::string& error);
  ~TerminalConsole() override;

  // Gives the terminal back: its modes restored, the cursor left below the
  // last line written. Safe to call more than once.
  virtual void restore() = 0;

 protected:
  TerminalConsole() = default;
};

}  // namespace kavrin::platform
