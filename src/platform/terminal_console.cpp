#include "platform/terminal_console.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/key_decoder.h"
#include "platform/terminal_caps.h"
#include "platform/tty_link.h"

namespace kavrin::platform {

namespace {

// Sent at takeover: autowrap off (so the bottom-right cell can be written),
// bracketed paste on, cursor shown, colours reset, screen cleared. The PC
// screen is drawn at the top of the terminal's alternate screen where it has
// one (the switch goes first), else of its own screen.
constexpr char kTakeOver[] = "\x1b[?7l\x1b[?2004h\x1b[?25h\x1b[m\x1b[H\x1b[2J";
// Sent at restore: colours reset, scroll region reset, autowrap on,
// bracketed paste off, cursor shown.
constexpr char kGiveBack[] = "\x1b[m\x1b[r\x1b[?7h\x1b[?2004l\x1b[?25h";
// Sent when the terminal's own screen comes back for plain lines while keys
// are still read: colours and scroll region reset (then the switch back),
// and autowrap on, so that a long line wraps as a shell's would.
constexpr char kPlainLinesBefore[] = "\x1b[m\x1b[r";
constexpr char kPlainLinesAfter[] = "\x1b[?7h";
// kGiveBack after plain lines: the same without the scroll-region reset,
// which would send the cursor home, over the lines just written.
constexpr char kGiveBackAfterPlainLines[] = "\x1b[m\x1b[?7h\x1b[?2004l\x1b[?25h";

// How long an answer of "no key waiting" holds while no key is taken: about
// one screen frame. A refresh asks before every row and a long command before
// every step; one look at the terminal a frame is soon enough for a key to
// interrupt them, where a system call each time cost more than the step.
constexpr auto kKeyCheckInterval = std::chrono::milliseconds(16);

// Set while a console is open on the process's own terminal.
std::atomic<bool> g_terminalInUse{false};

class LinkedConsole final : public TerminalConsole, public TerminalHolder {
 public:
  LinkedConsole(std::unique_ptr<ByteLink> link, RenderCaps caps, bool ownTerminal)
      : link_(std::move(link)),
        renderer_(caps),
        ownTerminal_(ownTerminal),
        altScreenOn_(caps.altScreenOn),
        altScreenOff_(caps.altScreenOff) {
    screen_.setVideoMode(caps.colour == ColourDepth::kNone ? 7 : 3);
  }
  ~LinkedConsole() override;

  bool takeOver(std::string& error);

  bool keystrokeWaiting() override;
  Keystroke readKeystroke() override;
  bool waitForKeystroke(int timeoutMs) override;
  void bell() override { output("\a", 1); }
  void present() override;
  void restore() override;
  void injectInput(std::string_view bytes) override {
    decoder_.setCharMap(screen_.charMap());
    decoder_.feed(bytes);
    lastInput_ = link_->now();
  }
  void setTerminalSize(int cols, int rows) override;
  bool leaveFullScreen() override;
  void writeLineText(std::string_view text) override;

  // For the signal relay: the give-back sequence alone (the link's raw mode
  // is a holder of its own), and the takeover sequence when continued; the
  // relay then asks for a repaint. Async-signal-safe.
  void giveBackTerminal() override { sendGiveBack(); }
  void takeTerminalAgain() override;

 private:
  void output(const char* data, size_t size);
  // Reads what the terminal has sent, waiting up to timeoutMs (-1: for ever)
  // for it or for a wake-up; resolves held-back bytes when the time runs
  // out. Gives the number of bytes that came.
  size_t waitForInput(int timeoutMs);
  void checkSize();
  // The terminal has gone away: marks it so, gives it back as far as
  // possible and ends the program as SIGHUP does (readKeystroke then throws
  // EndingSignal).
  void hangUp();
  // Sends kGiveBack and the cursor placement, or the switch back to the
  // terminal's own screen; async-signal-safe.
  void sendGiveBack();
  // Sends the switch to the alternate screen, if any, and kTakeOver; nothing
  // once plain lines are written. Async-signal-safe.
  void sendTakeOver();
  // Milliseconds left of the decoder's timeout, counted from the last input.
  int timeoutLeft() const;

  std::unique_ptr<ByteLink> link_;
  KeyDecoder decoder_;
  ScreenRenderer renderer_;
  const bool ownTerminal_;
  // terminfo's smcup and rmcup; empty without an alternate screen.
  const std::string altScreenOn_, altScreenOff_;
  std::atomic<bool> active_{false};
  // Set once the terminal's own screen is back for plain lines: the PC
  // screen is no longer drawn and a continue after a stop takes no screen.
  std::atomic<bool> plainLines_{false};
  bool gone_ = false;
  ByteLink::Clock::time_point lastInput_;
  // Until then keystrokeWaiting() answers "no" without looking again; reset
  // whenever a key is taken, so the next check after a key always looks.
  ByteLink::Clock::time_point nextKeyCheck_{};
  // Before then readKeystroke waits for more of a paste before it shows the
  // screen.
  ByteLink::Clock::time_point nextPresent_{};
};

LinkedConsole::~LinkedConsole() {
  if (active_ && !gone_) present();
  restore();
  if (ownTerminal_) g_terminalInUse = false;
}

bool LinkedConsole::takeOver(std::string& error) {
  if (ownTerminal_ && g_terminalInUse.exchange(true)) {
    error = "kavrin: the terminal is already in use by this program";
    return false;
  }
  lastInput_ = link_->now();
  if (!link_->takeOver()) {
    error = std::string("kavrin: cannot set up the terminal: ") + std::strerror(errno);
    return false;
  }
  active_ = true;
  sendTakeOver();
  holdTerminal(this);
  checkSize();
  return true;
}

void LinkedConsole::takeTerminalAgain() {
  if (active_.exchange(true)) return;
  sendTakeOver();
}

void LinkedConsole::sendTakeOver() {
  if (plainLines_) return;
  if (!altScreenOn_.empty()) link_->sendAlways(altScreenOn_.data(), altScreenOn_.size());
  link_->sendAlways(kTakeOver, sizeof kTakeOver - 1);
}

bool LinkedConsole::leaveFullScreen() {
  if (altScreenOff_.empty()) return false;
  if (plainLines_.exchange(true)) return true;
  if (active_ && !gone_) {
    std::string out = kPlainLinesBefore + altScreenOff_ + kPlainLinesAfter;
    link_->sendAlways(out.data(), out.size());
  }
  return true;
}

void LinkedConsole::writeLineText(std::string_view text) {
  if (plainLines_) output(text.data(), text.size());
}

void LinkedConsole::output(const char* data, size_t size) {
  if (gone_ || !active_) return;
  switch (link_->send(data, size)) {
    case ByteLink::Sent::kAll:
      return;
    case ByteLink::Sent::kStopped:
      renderer_.invalidate();  // part of a frame went out: the terminal shows what we do not know
      return;
    case ByteLink::Sent::kGone:
      hangUp();
      return;
  }
}

void LinkedConsole::setTerminalSize(int cols, int rows) {
  if (cols == renderer_.terminalCols() && rows == renderer_.terminalRows()) return;
  renderer_.setTerminalSize(cols, rows);
  displayResized(cols, rows);
}

void LinkedConsole::checkSize() {
  int cols, rows;
  if (link_->size(cols, rows)) setTerminalSize(cols, rows);
}

void LinkedConsole::present() {
  if (!active_ || plainLines_) return;
  // Always compared in full (a few microseconds): cells written through
  // PcScreen::at() do not mark the screen dirty.
  std::string out;
  renderer_.render(screen_, out);
  screen_.clearDirty();
  output(out.data(), out.size());
}

int LinkedConsole::timeoutLeft() const {
  int ms = decoder_.timeoutMs();
  if (ms < 0) return -1;
  auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(link_->now() - lastInput_);
  return std::max(0, ms - static_cast<int>(spent.count()));
}

void LinkedConsole::hangUp() {
  if (gone_) return;
  gone_ = true;
  restore();
  endAsIfSignalled(SIGHUP);
}

size_t LinkedConsole::waitForInput(int timeoutMs) {
  std::string in;
  const ByteLink::Received got = link_->receive(timeoutMs, in);
  if (got.repaint) renderer_.invalidate();
  if (got.resized) checkSize();
  if (!in.empty()) injectInput(in);
  if (got.gone) hangUp();
  if (in.empty() && !got.gone && timeoutLeft() == 0) decoder_.timeout();
  return in.size();
}

bool LinkedConsole::keystrokeWaiting() {
  if (decoder_.hasKey() || endingSignal()) return true;
  const auto now = link_->now();
  if (now < nextKeyCheck_) return false;
  while (!gone_ && !decoder_.hasKey() && waitForInput(0) > 0) {
  }
  if (decoder_.hasKey()) return true;
  nextKeyCheck_ = now + kKeyCheckInterval;
  return false;
}

Keystroke LinkedConsole::readKeystroke() {
  for (;;) {
    if (int sig = endingSignal()) {
      takeUpEnding();
      throw EndingSignal(sig);
    }
    takeResize();
    if (decoder_.hasKey()) {
      nextKeyCheck_ = {};
      return decoder_.takeKey();
    }
    // Inside a paste the screen goes out at most once a frame: within a frame
    // of the last time, the rest of the paste is waited for first, and the
    // screen is shown when nothing comes.
    const auto now = link_->now();
    if (decoder_.inPaste() && now < nextPresent_) {
      int wait = static_cast<int>(
          std::chrono::ceil<std::chrono::milliseconds>(nextPresent_ - now).count());
      int held = timeoutLeft();
      if (held >= 0) wait = std::min(wait, held);
      waitForInput(wait);
      continue;  // what came (keys, a resize, a signal) is taken up above
    }
    present();
    nextPresent_ = link_->now() + kKeyCheckInterval;
    if (gone_) continue;  // it ended the program (hangUp): taken up above
    waitForInput(timeoutLeft());
  }
}

bool LinkedConsole::waitForKeystroke(int timeoutMs) {
  const auto deadline = link_->now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  takeResize();
  present();
  for (;;) {
    takeResize();
    if (decoder_.hasKey() || endingSignal()) return true;
    present();
    if (gone_) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - link_->now());
    if (left.count() <= 0) return keystrokeWaiting();
    int wait = static_cast<int>(left.count());
    int held = timeoutLeft();
    waitForInput(held >= 0 ? std::min(held, wait) : wait);
  }
}

void LinkedConsole::restore() {
  releaseTerminal(this);
  sendGiveBack();
  link_->giveBack();
}

void LinkedConsole::sendGiveBack() {
  if (!active_.exchange(false)) return;
  // Built on the stack: this runs in signal handlers too.
  char buf[160];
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
  if (plainLines_ || !altScreenOff_.empty()) {
    // The terminal's own screen comes back with its cursor where it was: below
    // the plain lines, or where the shell left it before the editor started.
    if (plainLines_) {
      put(kGiveBackAfterPlainLines);
    } else {
      put(kGiveBack);
      put(altScreenOff_.c_str());
    }
    if (!gone_) link_->sendAlways(buf, n);
    return;
  }
  put(kGiveBack);
  // The cursor's row when the cursor stands at the start of an empty row (as
  // after a written line), else the line below it, scrolling the terminal
  // when that is past its last row: the last lines written stay readable.
  bool rowFree = screen_.cursorCol() == 0 || renderer_.showingNotice();
  for (int c = 0; rowFree && c < screen_.cols() && !renderer_.showingNotice(); ++c) {
    uint8_t ch = screen_.at(c, screen_.cursorRow()).ch;
    rowFree = ch == ' ' || ch == 0 || ch == 0xFF;
  }
  int row = renderer_.showingNotice() ? renderer_.cursorTerminalRow() : screen_.cursorRow();
  int below = row + (rowFree ? 0 : 1);
  int last = renderer_.terminalRows() - 1;
  put("\x1b[");
  putNumber((below <= last ? below : last) + 1);
  put("H");
  if (below > last) put("\n");
  if (!gone_) link_->sendAlways(buf, n);
}

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "kavrin: standard input and output must be a terminal";
    return nullptr;
  }
  RenderCaps caps;
  if (!probeTerminal(std::getenv("TERM"), caps, error)) return nullptr;
  auto console = std::make_unique<LinkedConsole>(
      std::make_unique<TtyLink>(STDIN_FILENO, STDOUT_FILENO), caps, true);
  if (!console->takeOver(error)) return nullptr;
  return console;
}

std::unique_ptr<TerminalConsole> TerminalConsole::openOnLink(std::unique_ptr<ByteLink> link,
                                                             RenderCaps caps, std::string& error) {
  auto console = std::make_unique<LinkedConsole>(std::move(link), caps, false);
  if (!console->takeOver(error)) return nullptr;
  return console;
}

TerminalConsole::~TerminalConsole() = default;

}  // namespace kavrin::platform
