#include "platform/terminal_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/buffer_link.h"
#include "support/memory_console.h"

namespace kavrin::platform {
namespace {

bool contains(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

TEST(TerminalConsole, VideoModeFollowsTheTerminalsColours) {
  std::string out;
  EXPECT_EQ(openOnBuffer(out, RenderCaps{})->screen().videoMode(), 3);
  EXPECT_EQ(openOnBuffer(out, RenderCaps{ColourDepth::kNone})->screen().videoMode(), 7);
}

TEST(TerminalConsole, ScreenIsSentWhenTheProgramWaitsForAKey) {
  std::string out;
  auto c = openOnBuffer(out, RenderCaps{});
  out.clear();  // the takeover
  c->screen().at(0, 0) = Cell{'A', 0x07};
  c->injectInput("x\x1b[A");
  EXPECT_TRUE(c->keystrokeWaiting());
  EXPECT_EQ(c->readKeystroke(), (Keystroke{'x', 0}));
  EXPECT_EQ(c->readKeystroke(), (Keystroke{0, 0x48}));
  EXPECT_TRUE(out.empty()) << "keys were waiting: nothing drawn yet";
  EXPECT_FALSE(c->keystrokeWaiting());
  EXPECT_THROW(c->readKeystroke(), KeyScriptExhausted);
  EXPECT_TRUE(contains(out, "A")) << out;
  size_t sent = out.size();
  EXPECT_THROW(c->readKeystroke(), KeyScriptExhausted);
  EXPECT_EQ(out.size(), sent) << "an unchanged screen is not sent again";
}

TEST(TerminalConsole, WaitingForAKeyShowsTheScreenAndTakesNothing) {
  std::string out;
  auto c = openOnBuffer(out, RenderCaps{});
  c->screen().at(0, 0) = Cell{'W', 0x07};
  c->injectInput("k");
  EXPECT_TRUE(c->waitForKeystroke(50));
  EXPECT_TRUE(contains(out, "W"));
  EXPECT_EQ(c->readKeystroke(), (Keystroke{'k', 0}));
  EXPECT_FALSE(c->waitForKeystroke(50)) << "no key came in the time";
}

TEST(TerminalConsole, LoneEscIsDeliveredWhenNoMoreBytesCome) {
  std::string out;
  auto c = openOnBuffer(out, RenderCaps{});
  c->injectInput("\x1b");
  EXPECT_EQ(c->readKeystroke(), (Keystroke{0x1B, 0x01}));
}

TEST(TerminalConsole, RestoreLeavesTheCursorBelowTheLastLineOnce) {
  std::string out;
  auto c = openOnBuffer(out, RenderCaps{});
  c->screen().setCursor(0, 24);
  c->screen().at(0, 24) = Cell{'Z', 0x07};
  c->restore();
  EXPECT_FALSE(contains(out, "Z")) << "restore draws nothing";
  // Colours, region, autowrap, paste, cursor; then row 25 and a new line.
  EXPECT_TRUE(contains(out, "\x1b[m\x1b[r\x1b[?7h\x1b[?2004l\x1b[?25h\x1b[25H\n")) << out;
  size_t sent = out.size();
  c->restore();
  c.reset();
  EXPECT_EQ(out.size(), sent);

  std::string tall;
  auto t = openOnBuffer(tall, RenderCaps{}, 80, 40);
  t->screen().setCursor(5, 10);
  t->restore();
  EXPECT_TRUE(tall.ends_with("\x1b[12H")) << tall;

  // After a written line the cursor is at the start of an empty row: it stays.
  std::string after;
  auto a = openOnBuffer(after, RenderCaps{});
  a->screen().at(0, 23) = Cell{'Z', 0x07};
  a->screen().setCursor(0, 24);
  a.reset();
  EXPECT_TRUE(contains(after, "Z")) << "closing presents first";
  EXPECT_TRUE(after.ends_with("\x1b[25H")) << after;
}

// Reads from fd into `out` until `want` shows up; false when the child
// closes the terminal first.
bool readUntil(int fd, std::string& out, std::string_view want) {
  while (!contains(out, want)) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    out.append(buf, static_cast<size_t>(n));
  }
  return true;
}

// The child side: open the console on the pty, show each key read on its own
// row as "K<ascii><scan>", stop at ^Q, restore, check the termios came back.
[[noreturn]] void runChild() {
  setenv("TERM", "xterm-256color", 1);
  unsetenv("NO_COLOR");
  termios before{};
  tcgetattr(0, &before);
  std::string error;
  auto c = TerminalConsole::open(error);
  if (!c) {
    fprintf(stderr, "%s\n", error.c_str());
    _exit(2);
  }
  termios raw{};
  tcgetattr(0, &raw);
  if ((raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) || (raw.c_iflag & (IXON | ICRNL)) ||
      (raw.c_oflag & OPOST))
    _exit(3);
  for (int row = 1; row < 20; ++row) {
    Keystroke k = c->readKeystroke();
    if (k.ascii == 0x11) break;
    char text[16];
    snprintf(text, sizeof text, "K%02X%02X", k.ascii, k.scan);
    for (int i = 0; text[i]; ++i) c->screen().at(i, row) = Cell{static_cast<uint8_t>(text[i]), 7};
  }
  c->restore();
  termios after{};
  tcgetattr(0, &after);
  bool same = after.c_iflag == before.c_iflag && after.c_oflag == before.c_oflag &&
              after.c_lflag == before.c_lflag && after.c_cflag == before.c_cflag;
  c.reset();
  _exit(same ? 0 : 4);
}

TEST(TerminalConsole, TakesOverAPtyDecodesKeysFollowsResizesAndGivesItBack) {
  int master;
  winsize ws{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) runChild();

  std::string out;
  ASSERT_TRUE(readUntil(master, out, "\x1b[2J")) << out;
  EXPECT_TRUE(contains(out, "\x1b[?7l")) << "autowrap off";
  EXPECT_TRUE(contains(out, "\x1b[?2004h")) << "bracketed paste on";

  // Flow-control and signal keys are keys; so are sequences and a lone Esc.
  ASSERT_EQ(write(master, "\x13\x03", 2), 2);
  ASSERT_TRUE(readUntil(master, out, "K0300")) << out;
  EXPECT_TRUE(contains(out, "K1300"));
  ASSERT_EQ(write(master, "\x1b[1;5D", 6), 6);
  ASSERT_TRUE(readUntil(master, out, "K0073")) << out;
  ASSERT_EQ(write(master, "\x1b", 1), 1);
  ASSERT_TRUE(readUntil(master, out, "K1B01")) << out;

  // Too small a terminal gets the notice; enlarged, the screen comes back.
  winsize small{20, 60, 0, 0};
  ioctl(master, TIOCSWINSZ, &small);
  ASSERT_TRUE(readUntil(master, out, "this one is 60x20")) << out;
  out.clear();
  ioctl(master, TIOCSWINSZ, &ws);
  ASSERT_TRUE(readUntil(master, out, "K1B01")) << "repainted in full: " << out;

  ASSERT_EQ(write(master, "\x11", 1), 1);
  ASSERT_TRUE(readUntil(master, out, "\x1b[?2004l")) << out;
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: open failed, 3: not raw, 4: termios not restored";
}

// The child side: an ending signal is only recorded; the read path reports
// it, and keeps reporting it, as an EndingSignal; the terminal still works.
[[noreturn]] void endingSignalChild() {
  setenv("TERM", "xterm-256color", 1);
  std::string error;
  auto c = TerminalConsole::open(error);
  if (!c) _exit(2);
  c->injectInput("k");
  raise(SIGTERM);  // the handler returns: the program goes on
  if (!c->keystrokeWaiting() || endingSignal() != SIGTERM) _exit(3);
  for (int i = 0; i < 2; ++i) {
    try {
      c->readKeystroke();
      _exit(4);  // the waiting key must not come first
    } catch (const EndingSignal& e) {
      if (e.signal != SIGTERM) _exit(5);
    }
  }
  c->screen().at(0, 0) = Cell{'Q', 0x07};
  c->present();  // drawing goes on once the signal was seen
  c->restore();
  _exit(0);
}

TEST(TerminalConsole, AnEndingSignalIsThrownFromTheReadPath) {
  int master;
  winsize ws{25, 80, 0, 0};
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  ASSERT_GE(pid, 0);
  if (pid == 0) endingSignalChild();
  std::string out;
  EXPECT_TRUE(readUntil(master, out, "Q")) << out;
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: open failed, 3: not waiting, 4: key first, 5: signal";
}

// A terminal that has hung up: every read finds it gone.
class GoneLink final : public ByteLink {
 public:
  bool takeOver() override { return true; }
  void giveBack() override {}
  Sent send(const char*, size_t) override { return Sent::kGone; }
  void sendAlways(const char*, size_t) override {}
  Received receive(int, std::string&) override { return {.gone = true}; }
  bool size(int& cols, int& rows) override {
    cols = 80;
    rows = 25;
    return true;
  }
  Clock::time_point now() override { return {}; }
};

// In a child, since the signal state is the process's: a terminal that is
// gone ends the program as SIGHUP does, on the one path of the ending
// signals; the SIGHUP that then comes from the terminal's ending session
// waits for nothing, so that the text can still be written.
[[noreturn]] void hungUpChild() {
  installSignalRelay();
  std::string error;
  auto c = TerminalConsole::openOnLink(std::make_unique<GoneLink>(), RenderCaps{}, error);
  if (!c) _exit(2);
  try {
    c->readKeystroke();
    _exit(3);
  } catch (const EndingSignal& e) {
    if (e.signal != SIGHUP) _exit(4);
  }
  raise(SIGHUP);
  if (endingPending()) _exit(5);
  if (endingSignal() != SIGHUP) _exit(6);
  _exit(0);
}

// While the unsaved text is being written, an ending signal that comes is
// recorded but cuts nothing short; it is pending again afterwards.
[[noreturn]] void heldBackChild() {
  installSignalRelay();
  {
    EndingHeldBack heldBack;
    raise(SIGTERM);
    if (endingPending() || endingSignal() != SIGTERM) _exit(2);
    errno = EINTR;
    if (!retryAfterInterrupt()) _exit(3);
  }
  if (!endingPending()) _exit(4);
  _exit(0);
}

TEST(TerminalConsole, AHangUpAndTheSignalsAfterItAreOneEnding) {
  for (auto child : {hungUpChild, heldBackChild}) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) child();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(TerminalConsole, RefusesWhenNotOnATerminal) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    std::string error;
    auto c = TerminalConsole::open(error);
    _exit(!c && error == "kavrin: standard input and output must be a terminal" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace kavrin::platform
