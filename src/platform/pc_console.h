// The console as the engine and the front end see it: the PC text screen, the
// keyboard as BIOS keystrokes, and the bell. Two backends implement it: the
// real terminal and an in-memory console that tests and benchmarks drive.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/pc_screen.h"

namespace kavrin::platform {

// One keystroke as the keyboard BIOS reports it: a key with a character code
// gives that code; a key without one gives ascii 0 and its scan code; both 0 is
// Ctrl-Break.
struct Keystroke {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  // A byte of pasted text rather than a key: the engine enters it as text
  // whatever the key tables bind the byte to. A line break comes as CR.
  bool pasted = false;
  bool operator==(const Keystroke&) const = default;
};

// The scan code of the keystroke that stands for a typed or pasted character
// the PC character set has no byte for. No key gives it; the editor beeps on
// it instead of letting the character vanish. (0xFF is taken: the engine
// marks "no scan code pending" with it.)
inline constexpr uint8_t kScanNoPcCharacter = 0xFE;
inline constexpr Keystroke kNoPcCharacter{0, kScanNoPcCharacter};

// The keystrokes of the keys that have both a character and a scan code.
inline constexpr Keystroke kEscKey{0x1B, 0x01};
inline constexpr Keystroke kEnterKey{0x0D, 0x1C};
inline constexpr Keystroke kTabKey{0x09, 0x0F};
inline constexpr Keystroke kBackspaceKey{0x08, 0x0E};
inline constexpr Keystroke kCtrlBackspaceKey{0x7F, 0x0E};  // DEL, the ^? of the notation
inline constexpr Keystroke kBreakKey{0, 0};

// Lock-key bits of the BIOS shift flags.
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;

class PcConsole {
 public:
  virtual ~PcConsole() = default;

  PcScreen& screen() { return screen_; }
  const PcScreen& screen() const { return screen_; }

  // True when a keystroke can be read without waiting; takes nothing.
  virtual bool keystrokeWaiting() = 0;
  // Takes the next keystroke, waiting for one. A backend that shows the screen
  // brings it up to date before it waits.
  virtual Keystroke readKeystroke() = 0;
  // Waits until a keystroke is waiting or timeoutMs pass, without taking it;
  // gives keystrokeWaiting(). Used where the engine must wait for a key without
  // reading it (a held message, the blinking replace question), so that no
  // wait spins. A backend that shows the screen brings it up to date first.
  virtual bool waitForKeystroke(int timeoutMs);
  // The lock-key bits (kScrollLock | kNumLock | kCapsLock) as far as known.
  virtual uint8_t lockKeys() { return 0; }
  // Sounds the bell.
  virtual void bell() = 0;
  // Shows the screen as it is now (a no-op for backends without a display).
  virtual void present() {}

  // Gives the terminal its own screen back for the rest of the run, where the
  // PC screen was drawn on a second (alternate) screen of the terminal; keys
  // are still read. True when it did: from then on the PC screen is no
  // longer shown and text goes out through writeLineText. False, changing
  // nothing, where the PC screen is the terminal's own screen.
  virtual bool leaveFullScreen() { return false; }
  // After leaveFullScreen: writes text as it is (UTF-8, "\r\n" for a line
  // end) at the terminal's cursor on its own screen.
  virtual void writeLineText(std::string_view text) {}

  // Called with the display's new size (columns, rows) when it changed, at
  // the next point between two keys: before readKeystroke gives a key or
  // waits for one, and when waitForKeystroke starts or wakes. Never in the
  // middle of drawing, since the engine reads keys only when it waits. The
  // handler gives the screen its size and redraws; the screen keeps its size
  // until it does. Only the latest size of a burst of changes is handed on.
  using ResizeHandler = std::function<void(int cols, int rows)>;
  void setResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }
  // The display's size as far as known; the screen's size for a backend
  // without a display of its own.
  int displayCols() const { return displayCols_ > 0 ? displayCols_ : screen_.cols(); }
  int displayRows() const { return displayRows_ > 0 ? displayRows_ : screen_.rows(); }

 protected:
  // A backend reports a new display size; the handler hears of it at the
  // next point between two keys (takeResize).
  void displayResized(int cols, int rows);
  // Runs the handler for a size change not yet handed on.
  void takeResize();

  PcScreen screen_;

 private:
  ResizeHandler resizeHandler_;
  int displayCols_ = 0, displayRows_ = 0;
  bool resizePending_ = false;
};

}  // namespace kavrin::platform
