#include "platform/signal_relay.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace kavrin::platform {

namespace {

// The first ending signal, and whether the program has yet to take it up;
// set by the handlers and by the program itself (a terminal that hung up),
// so compared and swapped as one step.
std::atomic<int> g_endingSignal{0};
std::atomic<int> g_endingPending{0};
static_assert(std::atomic<int>::is_always_lock_free, "used inside signal handlers");
// Scopes that hold an ending back (EndingHeldBack); the main flow alone
// changes it.
int g_heldBack = 0;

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

// Only the first ending counts: one that comes after it, such as the SIGHUP
// of a shell that ends with the terminal the program found gone, or a second
// signal while the text is being kept, is neither recorded nor pending.
void noteEnding(int sig) {
  int none = 0;
  if (g_endingSignal.compare_exchange_strong(none, sig)) g_endingPending = 1;
  wake('s');
}

void onEnding(int sig) {
  const int saved = errno;
  noteEnding(sig);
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

// The signals the relay handles but for the crash signals, made once before
// the first handler is installed: each of their handlers runs with all of
// them blocked, so that none interrupts another half-way. A crash signal is
// never blocked: a fault inside a handler must still end the process.
sigset_t g_relayed;

enum class Blocked { kNothing, kRelayed, kAll };

void install(int sig, void (*handler)(int), int flags, Blocked blocked) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  switch (blocked) {
    case Blocked::kNothing:
      sigemptyset(&sa.sa_mask);
      break;
    case Blocked::kRelayed:
      sa.sa_mask = g_relayed;
      break;
    case Blocked::kAll:
      sigfillset(&sa.sa_mask);
      break;
  }
  sigaction(sig, &sa, nullptr);
}

// Stops the program as a shell's job control asks, with the terminal given
// back while it is stopped.
void onStop(int) {
  const int saved = errno;
  giveBackTerminals();
  install(SIGTSTP, SIG_DFL, 0, Blocked::kNothing);
  // SIGTSTP is blocked while its handler runs: unblock it so that it stops
  // the program here, until the shell continues it.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  install(SIGTSTP, onStop, SA_RESTART, Blocked::kRelayed);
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
    // The real-time signals among them: only a program that asked for them
    // is sent them, and this one asks for none.
    default:
      return SignalRole::kNone;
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
  // One mask for all the handlers; then one call for each signal, the
  // fewest the system allows.
  sigemptyset(&g_relayed);
  for (int sig = 1; sig < NSIG; ++sig) {
    const SignalRole role = signalRole(sig);
    if (role == SignalRole::kEnding || role == SignalRole::kResize || role == SignalRole::kStop)
      sigaddset(&g_relayed, sig);
  }
  for (int sig = 1; sig < NSIG; ++sig) {
    switch (signalRole(sig)) {
      case SignalRole::kNone:
        break;
      case SignalRole::kEnding:
        // No SA_RESTART: a call that waits (a read, a write, an open of a
        // FIFO) returns, and its loop gives up.
        install(sig, onEnding, 0, Blocked::kRelayed);
        break;
      case SignalRole::kCrash:
        // Reset on entry: a fault inside the handler ends the process.
        install(sig, onCrash, SA_RESETHAND, Blocked::kAll);
        break;
      case SignalRole::kResize:
        install(sig, onResize, SA_RESTART, Blocked::kRelayed);
        break;
      case SignalRole::kStop:
        install(sig, onStop, SA_RESTART, Blocked::kRelayed);
        break;
      case SignalRole::kIgnored:
        install(sig, SIG_IGN, 0, Blocked::kNothing);
        break;
    }
  }
}

int endingSignal() {
  return g_endingSignal;
}

bool endingPending() {
  return g_endingPending != 0 && g_heldBack == 0;
}

void takeUpEnding() {
  g_endingPending = 0;
}

void endAsIfSignalled(int sig) {
  noteEnding(sig);
}

EndingHeldBack::EndingHeldBack() {
  ++g_heldBack;
}

EndingHeldBack::~EndingHeldBack() {
  --g_heldBack;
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
  install(sig, SIG_DFL, 0, Blocked::kNothing);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  raise(sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // A signal whose default action does not end the process.
  _exit(128 + sig);
}

}  // namespace kavrin::platform
