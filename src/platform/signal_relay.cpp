#include "platform/signal_relay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace kavrin::platform {

namespace {

// The first ending signal, and whether the program has yet to take it up.
volatile sig_atomic_t g_endingSignal = 0;
volatile sig_atomic_t g_endingPending = 0;

// The self-pipe, made once and kept for the life of the process (a handler
// may run at any moment, also during exit).
int g_wakeRead = -1;
int g_wakeWrite = -1;

// Held terminals, in the order they came; empty slots are null. Changed by
// the main flow only, read by the handlers.
constexpr int kMaxHolders = 8;
std::atomic<TerminalHolder*> g_holders[kMaxHolders];

std::atomic<CrashHook> g_crashHook{nullptr};
std::atomic<void*> g_crashContext{nullptr};

void wake(char why) {
  if (g_wakeWrite >= 0) (void)!::write(g_wakeWrite, &why, 1);
}

void takeTerminalsAgain() {
  for (auto& slot : g_holders)
    if (TerminalHolder* h = slot.load()) h->takeTerminalAgain();
}

void onEnding(int sig) {
  const int saved = errno;
  if (!g_endingSignal) {
    g_endingSignal = sig;
    g_endingPending = 1;
  }
  wake('s');
  errno = saved;
}

void onResize(int) {
  const int saved = errno;
  wake('w');
  errno = saved;
}

void onCrash(int sig) {
  giveBackTerminals();
  if (CrashHook hook = g_crashHook.load()) hook(sig, g_crashContext.load());
  endAsSignal(sig);
}

void install(int sig, void (*handler)(int), int flags, bool blockAll) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  if (blockAll)
    sigfillset(&sa.sa_mask);
  else
    sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// Stops the program as a shell's job control asks, with the terminal given
// back while it is stopped.
void onStop(int) {
  const int saved = errno;
  giveBackTerminals();
  install(SIGTSTP, SIG_DFL, 0, false);
  // SIGTSTP is blocked while its handler runs: unblock it so that it stops
  // the program here, until the shell continues it.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  install(SIGTSTP, onStop, SA_RESTART, false);
  takeTerminalsAgain();
  wake('r');
  errno = saved;
}

}  // namespace

SignalRole signalRole(int sig) {
  switch (sig) {
    case SIGHUP:
    case SIGINT:
    case SIGQUIT:
    case SIGTERM:
    case SIGUSR1:
    case SIGUSR2:
    case SIGALRM:
    case SIGVTALRM:
    case SIGPROF:
    case SIGXCPU:
    case SIGIO:
    case SIGPWR:
    case SIGSTKFLT:
      return SignalRole::kEnding;
    case SIGABRT:
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGSYS:
    case SIGTRAP:
      return SignalRole::kCrash;
    case SIGWINCH:
      return SignalRole::kResize;
    case SIGTSTP:
      return SignalRole::kStop;
    // A write past the file-size limit, or into a pipe nobody reads, fails
    // with EFBIG or EPIPE, which every write path reports, instead of
    // killing the program in the middle of a save.
    case SIGXFSZ:
    case SIGPIPE:
      return SignalRole::kIgnored;
    default:
      return sig >= SIGRTMIN && sig <= SIGRTMAX ? SignalRole::kEnding : SignalRole::kNone;
  }
}

void installSignalRelay() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    g_wakeRead = fds[0];
    g_wakeWrite = fds[1];
  }
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    switch (signalRole(sig)) {
      case SignalRole::kNone:
        break;
      case SignalRole::kEnding:
        // No SA_RESTART: a call that waits (a read, a write, an open of a
        // FIFO) returns, and its loop gives up.
        install(sig, onEnding, 0, false);
        break;
      case SignalRole::kCrash:
        // Reset on entry: a fault inside the handler ends the process.
        install(sig, onCrash, SA_RESETHAND, true);
        break;
      case SignalRole::kResize:
        install(sig, onResize, SA_RESTART, false);
        break;
      case SignalRole::kStop:
        install(sig, onStop, SA_RESTART, false);
        break;
      case SignalRole::kIgnored:
        install(sig, SIG_IGN, 0, false);
        break;
    }
  }
}

int endingSignal() {
  return g_endingSignal;
}

bool endingPending() {
  return g_endingPending != 0;
}

void takeUpEnding() {
  g_endingPending = 0;
}

int wakeFd() {
  return g_wakeRead;
}

WakeUps takeWakeUps() {
  WakeUps got;
  if (g_wakeRead < 0) return got;
  char drain[64];
  ssize_t n;
  while ((n = ::read(g_wakeRead, drain, sizeof drain)) > 0) {
    // Any wake-up may follow a resize that came meanwhile: look again.
    got.resized = true;
    if (std::memchr(drain, 'r', static_cast<size_t>(n))) got.repaint = true;
  }
  return got;
}

void holdTerminal(TerminalHolder* holder) {
  int top = kMaxHolders;
  while (top > 0 && !g_holders[top - 1].load()) --top;
  if (top < kMaxHolders) g_holders[top] = holder;
}

void releaseTerminal(TerminalHolder* holder) {
  for (auto& slot : g_holders) {
    TerminalHolder* expected = holder;
    slot.compare_exchange_strong(expected, nullptr);
  }
}

void giveBackTerminals() {
  for (int i = kMaxHolders - 1; i >= 0; --i)
    if (TerminalHolder* h = g_holders[i].load()) h->giveBackTerminal();
}

void setCrashHook(CrashHook hook, void* context) {
  g_crashContext = context;
  g_crashHook = hook;
}

void endAsSignal(int sig) {
  giveBackTerminals();
  install(sig, SIG_DFL, 0, false);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // A signal whose default action does not end the process.
  _exit(128 + sig);
}

}  // namespace kavrin::platform
