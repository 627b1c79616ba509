// Everything the process does about signals, in one place: the one list of
// the signals it handles and what each means, the handlers, the flags they
// set and the self-pipe they wake the program through.
//
// An ending signal (SIGTERM, SIGHUP, SIGINT, ...) is only recorded: the
// program ends on its own path, where it can keep the unsaved text first. So
// that no wait holds it back, the handlers run without SA_RESTART, and every
// loop that retries a call interrupted by a signal asks retryAfterInterrupt()
// first. A crash signal gives the terminal back, runs the crash hook (the
// rescue of the text with async-signal-safe calls) and ends the process as
// the signal would. A job-control stop gives the terminal back and takes it
// over again when the program is continued.
#pragma once

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace kavrin::platform {

// What the relay makes of a signal.
enum class SignalRole : uint8_t {
  kNone,     // left alone
  kEnding,   // recorded; the program ends by it once it has kept the text
  kCrash,    // terminal given back, crash hook, then the signal's own ending
  kResize,   // the terminal's size changed
  kStop,     // job control asks the program to stop
  kIgnored,  // a write past the file-size limit fails with EFBIG instead of a kill
};

// The role of a signal in this program. The real-time signals are left
// alone, as other programs leave them: nothing sends them unasked.
SignalRole signalRole(int sig);

// Thrown on the read path after an ending signal came, so that the caller
// can keep the unsaved text before it ends.
struct EndingSignal : std::runtime_error {
  explicit EndingSignal(int sig)
      : std::runtime_error("kavrin: asked to end by a signal"), signal(sig) {}
  int signal;
};

// Installs the handlers for every signal with a role, once for the process;
// later calls do nothing.
void installSignalRelay();

// The first ending signal that came, or 0.
int endingSignal();
// True from the first ending signal until the program takes it up: while it
// is true, waits give up instead of being retried.
bool endingPending();
// The program has begun to end for the signal: from now on calls are
// retried as usual, so that the rescue of the text gets through. Ending
// signals that come later are not recorded and wait for nothing.
void takeUpEnding();
// The program asks itself to end as the signal would: the one path for a
// terminal that hung up (SIGHUP), whichever of it and the signal from the
// terminal's session comes first.
void endAsIfSignalled(int sig);
// While one lives, an ending signal that comes is recorded but cuts no wait
// short: for the writes that keep the unsaved text, which the ending waits
// for. endingPending() tells of it again afterwards.
class EndingHeldBack {
 public:
  EndingHeldBack();
  ~EndingHeldBack();
  EndingHeldBack(const EndingHeldBack&) = delete;
  EndingHeldBack& operator=(const EndingHeldBack&) = delete;
};
// For a loop that retries a call that failed: true when it failed only
// because a signal interrupted it and no ending signal is waiting.
inline bool retryAfterInterrupt() {
  return errno == EINTR && !endingPending();
}

// Turns readable when a signal wants the attention of the program that
// waits for input: a resize, an ending signal, a continue after a stop.
int wakeFd();
struct WakeUps {
  bool resized = false;  // the terminal's size may have changed
  bool repaint = false;  // the terminal's contents are unknown: draw them all
};
// Reads the wake-ups that came, without waiting.
WakeUps takeWakeUps();

// Something that has put the terminal into a state of its own (raw mode,
// sequences sent) and must put it back when the program stops or dies.
// Both calls run inside signal handlers: async-signal-safe calls only.
class TerminalHolder {
 public:
  virtual void giveBackTerminal() = 0;
  // After a stop, when the program is continued.
  virtual void takeTerminalAgain() = 0;

 protected:
  ~TerminalHolder() = default;
};
// Registers a holder (at most eight at a time); the relay gives back the
// last one held first and takes them again in the order they came.
void holdTerminal(TerminalHolder* holder);
void releaseTerminal(TerminalHolder* holder);
// Gives back every held terminal; async-signal-safe.
void giveBackTerminals();

// Called by a crash signal after the terminal is given back, before the
// process ends: async-signal-safe calls only. Null removes it.
using CrashHook = void (*)(int sig, void* context);
void setCrashHook(CrashHook hook, void* context);

// Ends the process as the signal's default action would, after giving the
// terminal back. Async-signal-safe.
[[noreturn]] void endAsSignal(int sig);

}  // namespace kavrin::platform
