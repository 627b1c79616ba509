// The real terminal as a PC console: the PC screen in memory mirrored onto the
// user's terminal (only what changed, when the program is about to wait for a
// key), and the terminal's key sequences decoded into PC keystrokes. The
// bytes go through a byte link: the real terminal, or a buffer in tests.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/byte_link.h"
#include "platform/pc_console.h"
#include "platform/screen_renderer.h"
#include "platform/signal_relay.h"

namespace kavrin::platform {

// After an ending signal (see signal_relay.h) keystrokeWaiting() is true, so
// that the engine goes to read the key instead of drawing, and every
// readKeystroke throws EndingSignal. A terminal that has gone away (hung up,
// closed) is the ending signal SIGHUP, on the same path.
class TerminalConsole : public PcConsole {
 public:
  // Takes over the terminal on standard input and output (its alternate
  // screen where terminfo gives one, raw mode, autowrap off, bracketed paste
  // on, screen cleared) and sets the screen's video mode
  // to 3 when the terminal has colours, else 7. Gives null and a one-line
  // message in `error` when they are not a terminal or the terminal type is
  // unknown.
  static std::unique_ptr<TerminalConsole> open(std::string& error);
  // The same on any byte link, for a terminal with the given capabilities.
  static std::unique_ptr<TerminalConsole> openOnLink(std::unique_ptr<ByteLink> link,
                                                     RenderCaps caps, std::string& error);
  ~TerminalConsole() override;

  // Gives the terminal back: its modes restored (colours, scroll region,
  // autowrap, bracketed paste, cursor, termios). With an alternate screen,
  // the terminal's own screen comes back with its cursor where it was (below
  // the plain lines written after leaveFullScreen). Without one, the cursor is
  // left on the line below the last line written: the line below the PC
  // cursor's row, or that row itself when the cursor stands at the start of
  // it and it is empty. Draws nothing (call present() first to show the last changes).
  // Safe to call more than once. The destructor presents and restores. A
  // stop or a crash signal gives the terminal back the same way.
  virtual void restore() = 0;

  // Decodes bytes as if the terminal had sent them.
  virtual void injectInput(std::string_view bytes) = 0;
  // As if the terminal had been resized: the next present repaints in full.
  virtual void setTerminalSize(int cols, int rows) = 0;

 protected:
  TerminalConsole() = default;
};

}  // namespace kavrin::platform
