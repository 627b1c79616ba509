#include "platform/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/memory_console.h"
#include "platform/terminal_caps.h"

namespace kavrin::platform {

namespace {

// Sent at takeover: autowrap off (so the bottom-right cell can be written),
// bracketed paste on, cursor shown, colours reset, screen cleared. The PC
// screen is drawn at the top of the normal screen, not an alternate one.
constexpr char kTakeOver[] = "\x1b[?7l\x1b[?2004h\x1b[?25h\x1b[m\x1b[H\x1b[2J";
// Sent at restore: colours reset, scroll region reset, autowrap on,
// bracketed paste off, cursor shown.
constexpr char kGiveBack[] = "\x1b[m\x1b[r\x1b[?7h\x1b[?2004l\x1b[?25h";

// Signals that ask the program to end: recorded, and turned into an
// EndingSignal on the read path, so that the text can be kept first.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
// Signals of a crash: the terminal is given back before the default action.
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// The first ending signal, and whether the read path has yet to throw it.
// Written by the handler; while the signal is unseen, output to the terminal
// stops, so that a terminal that takes no more output cannot hold the
// program in write(2).
volatile sig_atomic_t g_endingSignal = 0;
volatile sig_atomic_t g_signalUnseen = 0;

// Writes all of it to fd: loops on short writes and EINTR, waits on EAGAIN.
// With `stopOnSignal`, gives up as soon as an ending signal is unseen. Only
// async-signal-safe calls. False when the fd fails or the write gave up.
bool writeAll(int fd, const char* data, size_t size, bool stopOnSignal = false) {
  while (size > 0) {
    if (stopOnSignal && g_signalUnseen) return false;
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

class TtyConsole;
std::atomic<TtyConsole*> g_open{nullptr};

class TtyConsole final : public TerminalConsole {
 public:
  // A console on the terminal inFd/outFd, or, with `sink` set, on a buffer.
  TtyConsole(RenderCaps caps, int inFd, int outFd, std::string* sink)
      : renderer_(caps), inFd_(inFd), outFd_(outFd), sink_(sink) {
    screen_.setVideoMode(caps.colour == ColourDepth::kNone ? 7 : 3);
  }
  ~TtyConsole() override;

  bool takeOver(std::string& error);

  bool keystrokeWaiting() override;
  Keystroke readKeystroke() override;
  bool waitForKeystroke(int timeoutMs) override;
  void bell() override { output("\a", 1); }
  void present() override;
  void restore() override;
  void injectInput(std::string_view bytes) override {
    decoder_.feed(bytes);
    lastInput_ = Clock::now();
  }
  void setTerminalSize(int cols, int rows) override;

  // Gives the terminal back; async-signal-safe.
  void giveBack();
  // Tells the read loop that the terminal was resized; async-signal-safe.
  void notifyResize() { wake('w'); }
  // Wakes the read loop for an ending signal; async-signal-safe.
  void notifyEnding() { wake('s'); }
  // Stops the program as a shell's job control asks, giving the terminal
  // back first and taking it over again when continued; async-signal-safe.
  void suspend();
  // Installs (or with `install` false, puts back) the signal handlers;
  // async-signal-safe.
  void handleSignals(bool install);

 private:
  using Clock = std::chrono::steady_clock;

  void output(const char* data, size_t size);
  // Writes one byte into the self-pipe: 'w' resized, 'r' repaint in full,
  // 's' an ending signal.
  void wake(char why);
  // Puts the terminal into raw mode and sends the takeover sequence.
  bool enterRaw();
  // Reads what the terminal has sent, waiting up to timeoutMs (-1: for ever)
  // for it or for a resize; resolves held-back bytes when the time runs out.
  void waitForInput(int timeoutMs);
  void readInput();
  void checkSize();
  // The terminal has gone away: marks it so and gives it back as far as
  // possible; readKeystroke then throws TerminalGone.
  void hangUp();
  // Milliseconds left of the decoder's timeout, counted from the last input.
  int timeoutLeft() const;

  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  int inFd_, outFd_;
  std::string* sink_;  // set for a console on a buffer
  int wakeRead_ = -1, wakeWrite_ = -1;
  termios saved_{}, raw_{};
  std::atomic<bool> active_{false};
  bool signalsInstalled_ = false;
  bool gone_ = false;
  Clock::time_point lastInput_ = Clock::now();
  struct sigaction oldWinch_ {};
  struct sigaction oldTstp_ {};
  struct sigaction oldEnding_[std::size(kEndingSignals)]{};
  struct sigaction oldCrash_[std::size(kCrashSignals)]{};
};

void onResize(int) {
  int saved = errno;
  if (TtyConsole* c = g_open.load()) c->notifyResize();
  errno = saved;
}

void onStop(int) {
  int saved = errno;
  if (TtyConsole* c = g_open.load()) c->suspend();
  errno = saved;
}

void onEnding(int sig) {
  int saved = errno;
  if (!g_endingSignal) {
    g_endingSignal = sig;
    g_signalUnseen = 1;
  }
  if (TtyConsole* c = g_open.load()) c->notifyEnding();
  errno = saved;
}

void onFatal(int sig) {
  if (TtyConsole* c = g_open.load()) {
    c->giveBack();
    c->handleSignals(false);
  } else {
    signal(sig, SIG_DFL);
  }
  // Delivered when this handler returns, to the handler that was there before.
  raise(sig);
}

TtyConsole::~TtyConsole() {
  if (active_ && !gone_) present();
  restore();
  if (wakeRead_ >= 0) ::close(wakeRead_);
  if (wakeWrite_ >= 0) ::close(wakeWrite_);
  TtyConsole* self = this;
  g_open.compare_exchange_strong(self, nullptr);
}

bool TtyConsole::takeOver(std::string& error) {
  if (sink_) {
    active_ = true;
    return true;
  }
  TtyConsole* none = nullptr;
  if (!g_open.compare_exchange_strong(none, this)) {
    error = "kavrin: the terminal is already in use by this program";
    return false;
  }
  int fds[2];
  if (tcgetattr(inFd_, &saved_) != 0 || pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("kavrin: cannot set up the terminal: ") + std::strerror(errno);
    g_open = nullptr;
    return false;
  }
  wakeRead_ = fds[0];
  wakeWrite_ = fds[1];
  raw_ = saved_;
  termios& raw = raw_;
  // Every key reaches the program: no flow control (^S ^Q), no signals (^C
  // ^Z ^\), no literal-next (^V), no CR/LF mapping, 8-bit bytes.
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP |
                                        BRKINT | PARMRK | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
  // Output goes out byte for byte: the renderer counts on LF not adding CR.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (!enterRaw()) {
    error = std::string("kavrin: cannot set up the terminal: ") + std::strerror(errno);
    g_open = nullptr;
    return false;
  }
  handleSignals(true);
  checkSize();
  return true;
}

bool TtyConsole::enterRaw() {
  if (tcsetattr(inFd_, TCSADRAIN, &raw_) != 0) return false;
  active_ = true;
  writeAll(outFd_, kTakeOver, sizeof kTakeOver - 1);
  return true;
}

void TtyConsole::suspend() {
  giveBack();
  struct sigaction dfl {};
  sigemptyset(&dfl.sa_mask);
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, nullptr);
  // SIGTSTP is blocked while its handler runs: unblock it so that it stops
  // the program here, until the shell continues it.
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  raise(SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  struct sigaction again {};
  sigemptyset(&again.sa_mask);
  again.sa_handler = onStop;
  again.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, &again, nullptr);
  tcgetattr(inFd_, &saved_);  // the shell may have changed the modes meanwhile
  if (enterRaw()) wake('r');
}

void TtyConsole::handleSignals(bool install) {
  if (sink_ || install == signalsInstalled_) return;
  signalsInstalled_ = install;
  if (install) {
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = onResize;
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &oldWinch_);
    sa.sa_handler = onStop;
    sigaction(SIGTSTP, &sa, &oldTstp_);
    // No SA_RESTART: a write(2) blocked on a terminal that takes no more
    // output returns, and gives up (see writeAll).
    sa.sa_flags = 0;
    sa.sa_handler = onEnding;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
      sigaction(kEndingSignals[i], &sa, &oldEnding_[i]);
    sa.sa_handler = onFatal;
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &sa, &oldCrash_[i]);
  } else {
    sigaction(SIGWINCH, &oldWinch_, nullptr);
    sigaction(SIGTSTP, &oldTstp_, nullptr);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
      sigaction(kEndingSignals[i], &oldEnding_[i], nullptr);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
      sigaction(kCrashSignals[i], &oldCrash_[i], nullptr);
  }
}

void TtyConsole::wake(char why) {
  if (wakeWrite_ >= 0) (void)!::write(wakeWrite_, &why, 1);
}

void TtyConsole::output(const char* data, size_t size) {
  if (sink_) {
    sink_->append(data, size);
    return;
  }
  if (gone_ || !active_) return;
  if (writeAll(outFd_, data, size, true)) return;
  if (g_signalUnseen)
    renderer_.invalidate();  // part of a frame went out: the terminal shows what we do not know
  else
    gone_ = true;
}

void TtyConsole::setTerminalSize(int cols, int rows) {
  if (cols == renderer_.terminalCols() && rows == renderer_.terminalRows()) return;
  renderer_.setTerminalSize(cols, rows);
}

void TtyConsole::checkSize() {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0)
    setTerminalSize(ws.ws_col, ws.ws_row);
}

void TtyConsole::present() {
  if (!active_) return;
  // Always compared in full (a few microseconds): cells written through
  // PcScreen::at() do not mark the screen dirty.
  std::string out;
  renderer_.render(screen_, out);
  screen_.clearDirty();
  output(out.data(), out.size());
}

int TtyConsole::timeoutLeft() const {
  int ms = decoder_.timeoutMs();
  if (ms < 0) return -1;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastInput_);
  return std::max(0, ms - static_cast<int>(spent.count()));
}

void TtyConsole::readInput() {
  char buf[4096];
  ssize_t n = ::read(inFd_, buf, sizeof buf);
  if (n > 0) {
    decoder_.feed(std::string_view(buf, static_cast<size_t>(n)));
    lastInput_ = Clock::now();
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
    hangUp();
  }
}

void TtyConsole::hangUp() {
  gone_ = true;
  giveBack();
}

void TtyConsole::waitForInput(int timeoutMs) {
  pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
  int r = ::poll(fds, 2, timeoutMs);
  if (r < 0) {
    if (errno != EINTR) hangUp();
    return;
  }
  if (r == 0) {
    if (timeoutLeft() == 0) decoder_.timeout();
    return;
  }
  if (fds[1].revents & POLLIN) {
    // Several resizes in a row come out as one repaint.
    char drain[64];
    ssize_t n;
    while ((n = ::read(wakeRead_, drain, sizeof drain)) > 0)
      if (std::memchr(drain, 'r', static_cast<size_t>(n))) renderer_.invalidate();
    checkSize();
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) readInput();
}

bool TtyConsole::keystrokeWaiting() {
  if (decoder_.hasKey() || (signalsInstalled_ && g_endingSignal)) return true;
  if (sink_ || gone_) return false;
  pollfd p{inFd_, POLLIN, 0};
  while (!gone_ && !decoder_.hasKey() && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)))
    readInput();
  if (!decoder_.hasKey() && timeoutLeft() == 0) decoder_.timeout();
  return decoder_.hasKey();
}

Keystroke TtyConsole::readKeystroke() {
  for (;;) {
    if (signalsInstalled_ && g_endingSignal) {
      g_signalUnseen = 0;
      throw EndingSignal(g_endingSignal);
    }
    if (decoder_.hasKey()) return decoder_.takeKey();
    present();
    if (sink_) {
      decoder_.timeout();
      if (decoder_.hasKey()) continue;
      throw KeyScriptExhausted();
    }
    if (gone_) throw TerminalGone();
    waitForInput(timeoutLeft());
  }
}

bool TtyConsole::waitForKeystroke(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  present();
  for (;;) {
    if (decoder_.hasKey() || (signalsInstalled_ && g_endingSignal)) return true;
    present();
    if (sink_) {
      decoder_.timeout();
      if (decoder_.hasKey()) return true;
      throw KeyScriptExhausted();  // no key would ever come
    }
    if (gone_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return keystrokeWaiting();
    int wait = static_cast<int>(left.count());
    int held = timeoutLeft();
    waitForInput(held >= 0 ? std::min(held, wait) : wait);
  }
}

void TtyConsole::restore() {
  giveBack();
  handleSignals(false);
}

void TtyConsole::giveBack() {
  if (!active_.exchange(false)) return;
  // Built on the stack: this runs in signal handlers too.
  char buf[96];
  size_t n = 0;
  auto put = [&](const char* s) {
    while (*s && n < sizeof buf) buf[n++] = *s++;
  };
  auto putNumber = [&](int v) {
    char digits[12];
    int len = 0;
    do {
      digits[len++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && len < 11);
    while (len > 0 && n < sizeof buf) buf[n++] = digits[--len];
  };
  put(kGiveBack);
  // The cursor's row when the cursor stands at the start of an empty row (as
  // after a written line), else the line below it, scrolling the terminal
  // when that is past its last row: the last lines written stay readable.
  bool rowFree = screen_.cursorCol() == 0 || renderer_.showingNotice();
  for (int c = 0; rowFree && c < screen_.cols() && !renderer_.showingNotice(); ++c) {
    uint8_t ch = screen_.at(c, screen_.cursorRow()).ch;
    rowFree = ch == ' ' || ch == 0 || ch == 0xFF;
  }
  int row = renderer_.showingNotice() ? renderer_.cursorTerminalRow()
                                      : screen_.cursorRow() - renderer_.firstRowShown();
  int below = row + (rowFree ? 0 : 1);
  int last = renderer_.terminalRows() - 1;
  put("\x1b[");
  putNumber((below <= last ? below : last) + 1);
  put("H");
  if (below > last) put("\n");
  if (sink_) {
    sink_->append(buf, n);
    return;
  }
  if (!gone_) writeAll(outFd_, buf, n);
  tcsetattr(inFd_, TCSADRAIN, &saved_);
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "kavrin: standard input and output must be a terminal";
    return nullptr;
  }
  RenderCaps caps;
  if (!probeTerminal(std::getenv("TERM"), caps, error)) return nullptr;
  auto console = std::make_unique<TtyConsole>(caps, STDIN_FILENO, STDOUT_FILENO, nullptr);
  if (!console->takeOver(error)) return nullptr;
  return console;
}

std::unique_ptr<TerminalConsole> TerminalConsole::openOnBuffer(std::string& out, RenderCaps caps,
                                                               int cols, int rows) {
  auto console = std::make_unique<TtyConsole>(caps, -1, -1, &out);
  std::string error;
  console->takeOver(error);
  console->setTerminalSize(cols, rows);
  return console;
}

TerminalConsole::~TerminalConsole() = default;

int TerminalConsole::endingSignal() {
  return g_endingSignal;
}

}  // namespace kavrin::platform
