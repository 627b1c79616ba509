// The real terminal as a PC console: the PC screen in memory mirrored onto the
// user's terminal (only what changed, when the program is about to wait for a
// key), and the terminal's key sequences decoded into PC keystrokes.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/pc_console.h"
#include "platform/screen_renderer.h"

namespace kavrin::platform {

// Thrown by readKeystroke when the terminal has gone away (hung up, closed),
// so that the caller can save what it must instead of waiting for ever.
struct TerminalGone : std::runtime_error {
  TerminalGone() : std::runtime_error("kavrin: the terminal has gone away") {}
};

// Thrown by readKeystroke after SIGHUP, SIGINT, SIGQUIT or SIGTERM asked the
// program to end, so that the caller can keep the unsaved text before it
// ends. The handler only records the signal and wakes the read loop; from
// then on keystrokeWaiting() is true, so that the engine goes to read the key
// instead of drawing, and every readKeystroke throws.
struct EndingSignal : std::runtime_error {
  explicit EndingSignal(int sig)
      : std::runtime_error("kavrin: asked to end by a signal"), signal(sig) {}
  int signal;
};

class TerminalConsole : public PcConsole {
 public:
  // Takes over the terminal on standard input and output (raw mode, autowrap
  // off, bracketed paste on, screen cleared) and sets the screen's video mode
  // to 3 when the terminal has colours, else 7. Gives null and a one-line
  // message in `error` when they are not a terminal or the terminal type is
  // unknown.
  static std::unique_ptr<TerminalConsole> open(std::string& error);
  // A console that renders into `out` instead of a terminal of the given
  // size, and takes its keys from injectInput; for tests and benchmarks.
  // readKeystroke throws KeyScriptExhausted when no key is left.
  static std::unique_ptr<TerminalConsole> openOnBuffer(std::string& out, RenderCaps caps,
                                                       int cols = 80, int rows = 25);
  ~TerminalConsole() override;

  // Gives the terminal back: its modes restored (colours, scroll region,
  // autowrap, bracketed paste, cursor, termios) and the cursor left on the
  // line below the last line written: the line below the PC cursor's row, or
  // that row itself when the cursor stands at the start of it and it is
  // empty. Draws nothing (call present() first to show the last changes), so
  // that it can be called from a signal handler: only write(2), tcsetattr
  // and sigaction, no allocation. Safe to call more than once. The
  // destructor presents and restores.
  virtual void restore() = 0;
  // The first signal that asked the program to end while a console was open
  // (see EndingSignal), or 0.
  static int endingSignal();

  // Decodes bytes as if the terminal had sent them.
  virtual void injectInput(std::string_view bytes) = 0;
  // As if the terminal had been resized: the next present repaints in full.
  virtual void setTerminalSize(int cols, int rows) = 0;

 protected:
  TerminalConsole() = default;
};

}  // namespace kavrin::platform
