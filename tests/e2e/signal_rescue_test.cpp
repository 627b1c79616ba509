// Signals and a lost terminal on the real program: the unsaved text kept in a
// rescue file, the terminal given back, the exit code; and a job-control stop
// that gives the terminal back and takes it over again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

bool cooked(const termios& t) {
  return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_lflag & ISIG);
}

class SignalTest : public ::testing::Test {
 protected:
  // The editor on notes.txt ("one"), with the help line and status row up.
  PtySession& start(PtyOptions o = {}) {
    dir.write("notes.txt", "one\r\n");
    o.program = KAVRIN_BINARY;
    o.args = {"notes.txt"};
    o.cwd = dir.path();
    session.emplace(std::move(o));
    EXPECT_TRUE(waitForEditorScreen(*session)) << session->dump();
    return *session;
  }
  // Types text at the start of the first line and waits until it shows.
  void typeAndSee(const std::string& text) {
    session->sendKeys(text);
    ASSERT_TRUE(session->waitUntil([&] { return session->row(2) == text + "one"; }))
        << session->dump();
  }

  TempDir dir;
  std::optional<PtySession> session;
};

class EndingSignals : public SignalTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndingSignals, UnsavedChangesGoToTheRescueFile) {
  const int sig = GetParam();
  PtySession& s = start();
  typeAndSee("abc");
  kill(s.pid(), sig);
  EXPECT_EQ(s.waitForExit(), 128 + sig) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), "abcone\r\n") << "the line being edited included";
  EXPECT_EQ(dir.read("notes.txt"), "one\r\n");
  EXPECT_TRUE(s.waitForText("kavrin: ended by " + std::string("SIG") + sigabbrev_np(sig) +
                            "; the unsaved text is in " + (dir / "notes.txt.save")))
      << s.dump();
  EXPECT_TRUE(cooked(s.terminalModes()));
}

TEST_P(EndingSignals, WithoutChangesTheProgramJustEnds) {
  const int sig = GetParam();
  PtySession& s = start();
  s.sendKeys("<Down>");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 2") != std::string::npos; }));
  kill(s.pid(), sig);
  EXPECT_EQ(s.waitForExit(), 128 + sig) << s.dump();
  EXPECT_FALSE(dir.exists("notes.txt.save"));
  EXPECT_EQ(s.flowText().find("kavrin: ended"), std::string::npos) << s.dump();
  EXPECT_TRUE(cooked(s.terminalModes()));
}

INSTANTIATE_TEST_SUITE_P(, EndingSignals,
                         ::testing::Values(SIGHUP, SIGTERM, SIGQUIT, SIGINT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// A crash signal sent from outside: the text is written from inside the
// handler, as it lies in memory (the engine's form, the line being edited
// included), and the program then ends by the signal itself.
class CrashSignals : public SignalTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    // The default action of these signals would leave a core file.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
  }
};

TEST_P(CrashSignals, TheTextIsRescuedAndTheSignalEndsTheProgram) {
  const int sig = GetParam();
  PtySession& s = start();
  typeAndSee("abc");
  kill(s.pid(), sig);
  EXPECT_EQ(s.waitForExit(), 128 + sig) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), "abcone\r\n");
  EXPECT_EQ(dir.read("notes.txt"), "one\r\n");
  EXPECT_TRUE(s.waitForText("kavrin: ended by SIG" + std::string(sigabbrev_np(sig)) +
                            "; the unsaved text is in " + (dir / "notes.txt.save")))
      << s.dump();
  EXPECT_TRUE(cooked(s.terminalModes()));
}

// The handler writes characters outside the PC set through the table the
// text's map keeps ready, so that they are kept as themselves.
TEST_F(SignalTest, ACrashRescueKeepsTypedCharactersAsThemselves) {
  PtySession& s = start();
  s.send("\xE2\x80\x94\xC3\xA9\xE6\x97\xA5");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2).starts_with("\xE2\x80\x94\xC3\xA9"); }))
      << s.dump();
  kill(s.pid(), SIGSEGV);
  EXPECT_EQ(s.waitForExit(), 128 + SIGSEGV) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), "\xE2\x80\x94\xC3\xA9\xE6\x97\xA5one\r\n");
}

TEST_P(CrashSignals, WithoutChangesNothingIsWritten) {
  const int sig = GetParam();
  PtySession& s = start();
  kill(s.pid(), sig);
  EXPECT_EQ(s.waitForExit(), 128 + sig) << s.dump();
  EXPECT_FALSE(dir.exists("notes.txt.save"));
  EXPECT_TRUE(cooked(s.terminalModes()));
}

INSTANTIATE_TEST_SUITE_P(, CrashSignals,
                         ::testing::Values(SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL),
                         [](const auto& test) { return std::string(sigabbrev_np(test.param)); });

// Wherever the editor waits for the user, an ending signal ends it with the
// text kept.
struct WaitCase {
  const char* name;
  const char* keys;                          // typed after "x" at the start of the text
  std::function<bool(PtySession&)> waiting;  // the screen shows the wait
  int signal;
  const char* kept;
};

class Waits : public SignalTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(Waits, AnEndingSignalEndsTheWaitWithTheTextKept) {
  const WaitCase& c = GetParam();
  PtySession& s = start();
  typeAndSee("x");
  s.sendKeys(c.keys);
  ASSERT_TRUE(s.waitUntil([&] { return c.waiting(s); })) << s.dump();
  kill(s.pid(), c.signal);
  EXPECT_EQ(s.waitForExit(), 128 + c.signal) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), c.kept);
  EXPECT_EQ(dir.read("notes.txt"), "one\r\n");
  EXPECT_TRUE(cooked(s.terminalModes()));
}

bool rowHas(PtySession& s, int row, std::string_view text) {
  return s.row(row).find(text) != std::string::npos;
}

INSTANTIATE_TEST_SUITE_P(
    , Waits,
    ::testing::Values(
        WaitCase{"FindPrompt", "^QF", [](PtySession& s) { return rowHas(s, 1, "Find"); }, SIGINT,
                 "xone\r\n"},
        WaitCase{"SaveQuestion", "<Enter>^K^D",
                 [](PtySession& s) { return s.flowText().find("Y/N -> ") != std::string::npos; },
                 SIGHUP, "x\r\none\r\n"},
        WaitCase{"BackupQuestion", "^K^Dy",
                 [](PtySession& s) { return s.flowText().find(".BAK") != std::string::npos; },
                 SIGTERM, "xone\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SignalTest, AnExistingRescueFileIsKeptAndTheNextNameTaken) {
  dir.write("notes.txt.save", "an older rescue");
  PtySession& s = start();
  typeAndSee("new");
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), "an older rescue");
  EXPECT_EQ(dir.read("notes.txt.save.1"), "newone\r\n");
  EXPECT_TRUE(s.waitForText("the unsaved text is in " + (dir / "notes.txt.save.1") +
                            " (notes.txt.save exists)"))
      << s.dump();
}

TEST_F(SignalTest, AHangUpKeepsTheText) {
  PtySession& s = start();
  typeAndSee("lost line ");
  s.hangUp();
  EXPECT_EQ(s.waitForExit(), 128 + SIGHUP);
  EXPECT_EQ(dir.read("notes.txt.save"), "lost line one\r\n");
  EXPECT_EQ(dir.read("notes.txt"), "one\r\n");
}

// The one child of `parent`, or -1.
pid_t onlyChildOf(pid_t parent) {
  std::ifstream f("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                  "/children");
  pid_t child = -1;
  return f >> child ? child : -1;
}

// True once the process has ended (a zombie or gone).
bool ended(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(f, stat)) return true;
  const size_t close = stat.rfind(')');
  return close == std::string::npos || stat.substr(close + 2, 1) == "Z";
}

// A shell between the terminal and the editor, as a user has it: the
// hang-up then reaches the editor twice, as the end of its terminal and as
// the SIGHUP sent when the shell's session ends, in either order. Either
// way the text is kept, whichever comes first and whenever the other comes.
struct ShellCase {
  const char* name;
  std::vector<std::string> shell;  // the shell's program and arguments
  std::string typed;               // typed into the shell to start the editor
  bool terminalFirst;              // the terminal closes, else the shell ends by SIGHUP
  bool atSaveQuestion = false;     // it happens at the exit dialogue's first question
};

void PrintTo(const ShellCase& c, std::ostream* os) {
  *os << c.name;
}

class ShellBetween : public SignalTest, public ::testing::WithParamInterface<ShellCase> {};

// The two endings race each other: a few rounds, so that a path that keeps
// the text only when it wins is found out.
TEST_P(ShellBetween, AHangUpKeepsTheText) {
  const ShellCase& c = GetParam();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    dir.write("notes.txt", "one\r\n");
    std::filesystem::remove(dir / "notes.txt.save");
    PtyOptions o{.program = c.shell[0], .cwd = dir.path()};
    o.args.assign(c.shell.begin() + 1, c.shell.end());
    session.emplace(std::move(o));
    PtySession& s = *session;
    if (!c.typed.empty()) s.send(c.typed);
    ASSERT_TRUE(waitForEditorScreen(s)) << s.dump();
    typeAndSee("abc");
    if (c.atSaveQuestion) {
      s.sendKeys("^K^D");
      ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
    }
    const pid_t editor = onlyChildOf(s.pid());
    ASSERT_GT(editor, 0);
    if (c.terminalFirst)
      s.hangUp();
    else
      kill(s.pid(), SIGHUP);
    const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
    while (!ended(editor) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(ended(editor)) << s.dump();
    EXPECT_EQ(dir.read("notes.txt.save"), "abcone\r\n") << s.dump();
    EXPECT_EQ(dir.read("notes.txt"), "one\r\n");
  }
}

const std::string kEditNotes = std::string(KAVRIN_BINARY) + " notes.txt";
const std::vector<std::string> kSh = {"/bin/sh", "-c", kEditNotes + "; echo done"};
const std::vector<std::string> kBash = {"/bin/bash", "--norc", "--noprofile", "-i"};

INSTANTIATE_TEST_SUITE_P(
    , ShellBetween,
    ::testing::Values(ShellCase{"ShTerminalFirst", kSh, "", true},
                      ShellCase{"ShShellFirst", kSh, "", false},
                      ShellCase{"BashTerminalFirst", kBash, kEditNotes + "\n", true},
                      ShellCase{"BashShellFirst", kBash, kEditNotes + "\n", false},
                      ShellCase{"ShTerminalFirstAtTheSaveQuestion", kSh, "", true, true},
                      ShellCase{"BashTerminalFirstAtTheSaveQuestion", kBash, kEditNotes + "\n",
                                true, true}),
    [](const auto& test) { return std::string(test.param.name); });

// The system call the process sleeps in, or nothing while it runs.
std::optional<long> sleepingIn(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(f >> first) || first == "running") return std::nullopt;
  return std::stol(first);
}

bool waitingForInput(long call) {
#ifdef SYS_poll
  if (call == SYS_poll) return true;
#endif
  return call == SYS_ppoll || call == SYS_pselect6;
}

TEST_F(SignalTest, ATerminalThatTakesNoOutputDoesNotHoldTheRescueBack) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i) + " with some text on it\r\n";
  dir.write("long.txt", text);
  session.emplace(PtyOptions{.program = KAVRIN_BINARY, .args = {"long.txt"}, .cwd = dir.path()});
  PtySession& s = *session;
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  s.sendKeys("kept");
  // From here on nobody reads the terminal. Each jump between the start and
  // the end of the text redraws the whole window; one key at a time, each
  // once the program waits for input again, until it sleeps in write(2) on
  // a full terminal.
  bool blocked = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; !blocked && std::chrono::steady_clock::now() < giveUp; ++i) {
    s.sendKeys(i % 2 ? "<C-PgUp>" : "<C-PgDn>");
    int idle = 0;  // samples in a row that found it waiting for input
    while (!blocked && idle < 2 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::optional<long> call = sleepingIn(s.pid());
      blocked = call && *call == SYS_write;
      idle = call && waitingForInput(*call) ? idle + 1 : 0;
    }
  }
  ASSERT_TRUE(blocked) << "the program never filled the terminal";
  kill(s.pid(), SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
  while (!dir.exists("long.txt.save") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(dir.exists("long.txt.save")) << "the rescue waited for the terminal";
  // Now the terminal drains, and the program can give it back and end.
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM);
  EXPECT_EQ(dir.read("long.txt.save"), "kept" + text);
  EXPECT_TRUE(cooked(s.terminalModes()));
}

TEST_F(SignalTest, DuringTheExitDialogueTheTextIsKeptAsTheSaveWouldWriteIt) {
  PtySession& s = start();
  typeAndSee("x");
  s.sendKeys("<Enter>^K^D");
  ASSERT_TRUE(s.waitForText("Y/N -> ")) << s.dump();
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), "x\r\none\r\n");
  // Below the question it interrupted, not over it.
  EXPECT_TRUE(s.waitForText("Y/N -> ")) << s.dump();
  EXPECT_TRUE(s.waitForText("kavrin: ended by SIGTERM; the unsaved text is in ")) << s.dump();
}

// A limit on the size of the files the program writes, set below the text's
// size while it edits: the save fails as any failed write does (not killed
// by SIGXFSZ) and leaves no temporary file; the rescue gets past a soft
// limit, and with a hard one writes nothing partial.
struct SizeLimitCase {
  const char* name;
  rlim_t hard;
  bool rescued;
};

class FileSizeLimit : public SignalTest, public ::testing::WithParamInterface<SizeLimitCase> {};

TEST_P(FileSizeLimit, FailsTheSaveAndLeavesNoPartialFile) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + " of the text\r\n";
  dir.write("long.txt", text);
  session.emplace(PtyOptions{.program = KAVRIN_BINARY, .args = {"long.txt"}, .cwd = dir.path()});
  PtySession& s = *session;
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  s.sendKeys("x");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2) == "xline 0 of the text"; })) << s.dump();
  const rlimit limit{1024, GetParam().hard};
  ASSERT_EQ(prlimit(s.pid(), RLIMIT_FSIZE, &limit, nullptr), 0);
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("yn");
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  EXPECT_TRUE(s.waitForText("Error saving file.")) << s.dump();
  EXPECT_EQ(dir.read("long.txt"), text);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  if (GetParam().rescued) {
    EXPECT_EQ(left, (std::vector<std::string>{"long.txt", "long.txt.save"}));
    EXPECT_EQ(dir.read("long.txt.save"), "x" + text);
  } else {
    EXPECT_EQ(left, (std::vector<std::string>{"long.txt"}));
    EXPECT_TRUE(s.waitForText("The edited text could not be written to any file")) << s.dump();
  }
  EXPECT_TRUE(cooked(s.terminalModes()));
}

INSTANTIATE_TEST_SUITE_P(, FileSizeLimit,
                         ::testing::Values(SizeLimitCase{"Soft", RLIM_INFINITY, true},
                                           SizeLimitCase{"Hard", 1024, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Another process put a FIFO in the file's place, and its reader reads
// nothing: the save waits in write(2) until a signal ends it, text kept.
TEST_F(SignalTest, ASaveWaitingOnAFullPipeEndsByASignal) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of the text\r\n";
  dir.write("long.txt", text);
  session.emplace(PtyOptions{.program = KAVRIN_BINARY, .args = {"long.txt"}, .cwd = dir.path()});
  PtySession& s = *session;
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  s.sendKeys("x");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2) == "xline 0 of the text"; })) << s.dump();
  std::filesystem::remove(dir / "long.txt");
  ASSERT_EQ(mkfifo((dir / "long.txt").c_str(), 0600), 0);
  const int reader = open((dir / "long.txt").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fcntl(reader, F_SETPIPE_SZ, 4096);
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("y");
  ASSERT_TRUE(s.waitForText("overwrite it")) << s.dump();
  s.sendKeys("y");
  ASSERT_TRUE(s.waitForText(".BAK")) << s.dump();
  s.sendKeys("n");
  // It fills the pipe, then waits for the reader.
  bool blocked = false;
  const auto giveUp = std::chrono::steady_clock::now() + kScreenTimeout;
  while (!blocked && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::optional<long> call = sleepingIn(s.pid());
    blocked = call && *call == SYS_write;
  }
  ASSERT_TRUE(blocked) << s.dump();
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.dump();
  EXPECT_EQ(dir.read("long.txt.save"), "x" + text);
  EXPECT_TRUE(
      s.waitForText("kavrin: ended by SIGTERM; the unsaved text is in " + (dir / "long.txt.save")))
      << s.dump();
  EXPECT_TRUE(cooked(s.terminalModes()));
  close(reader);
}

// The print spooler takes the text and then does not end: the editor waits
// for it until a signal ends the wait, text kept.
TEST_F(SignalTest, AWaitForThePrintSpoolerEndsByASignal) {
  dir.write("lp", "#!/bin/sh\ncat >/dev/null\necho $$ >lp.pid\nexec sleep 30\n");
  std::filesystem::permissions(dir / "lp", std::filesystem::perms::owner_all);
  PtySession& s = start({.env = {"PATH=" + dir.path().string() + ":/usr/bin:/bin"}});
  typeAndSee("x");
  s.sendKeys("^K^P");
  bool waiting = false;
  const auto giveUp = std::chrono::steady_clock::now() + kScreenTimeout;
  while (!waiting && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::optional<long> call = sleepingIn(s.pid());
    waiting = call && *call == SYS_wait4 && dir.exists("lp.pid");
  }
  ASSERT_TRUE(waiting) << s.dump();
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), "xone\r\n");
  EXPECT_TRUE(cooked(s.terminalModes()));
  kill(std::stoi(dir.read("lp.pid")), SIGKILL);
}

TEST_F(SignalTest, AStopGivesTheTerminalBackAndContinuingRepaints) {
  PtySession& s = start({.jobControl = true});
  typeAndSee("abc");
  ASSERT_TRUE(s.suspend()) << s.dump();
  EXPECT_TRUE(cooked(s.terminalModes())) << "the shell gets a cooked terminal";
  EXPECT_EQ(s.row(1), "[stopped]") << "the shell cleared the screen: " << s.dump();
  s.resume();
  // Every row comes back, though the program's picture of the screen said
  // nothing had changed.
  EXPECT_TRUE(s.waitUntil([&] {
    return s.row(25) == kHelpLine && s.row(2) == "abcone" &&
           s.row(1).find("Line 1") != std::string::npos;
  })) << s.dump();
  EXPECT_FALSE(s.terminalModes().c_lflag & ICANON) << "raw again";
  s.sendKeys("X^K^Dn");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_FALSE(dir.exists("notes.txt.save"));
}

}  // namespace
}  // namespace kavrin::testing
