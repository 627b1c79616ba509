// The bytes between the terminal console and a terminal: what the console
// sends, what the terminal sends back, the waits for it, and the terminal's
// modes. The program's link is the real terminal (TtyLink); tests put a
// buffer in its place.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace kavrin::platform {

class ByteLink {
 public:
  using Clock = std::chrono::steady_clock;

  enum class Sent {
    kAll,
    kStopped,  // an ending signal came before all was sent: part may be out
    kGone,     // the terminal takes no more
  };
  // What came while waiting, besides bytes.
  struct Received {
    bool resized = false;  // the terminal's size may have changed
    bool repaint = false;  // its contents are unknown: draw them all
    bool gone = false;     // it has hung up or closed
  };

  virtual ~ByteLink() = default;

  // Puts the terminal into raw mode for a program that draws the whole
  // screen; false with errno set.
  virtual bool takeOver() = 0;
  // Puts the terminal's modes back. Async-signal-safe; safe more than once.
  virtual void giveBack() = 0;
  // Sends all the bytes, giving up when an ending signal comes first.
  virtual Sent send(const char* data, size_t size) = 0;
  // Sends all the bytes, as far as the terminal takes them, however long it
  // takes. Async-signal-safe: for giving the terminal back.
  virtual void sendAlways(const char* data, size_t size) = 0;
  // Waits up to timeoutMs (0: not at all, -1: for ever) for bytes from the
  // terminal or a wake-up from the signal relay; appends the bytes to `in`.
  // An ending signal ends the wait early.
  virtual Received receive(int timeoutMs, std::string& in) = 0;
  // The terminal's size; false when it is not known.
  virtual bool size(int& cols, int& rows) = 0;
  // The clock by which key sequences time out.
  virtual Clock::time_point now() { return Clock::now(); }
};

}  // namespace kavrin::platform
