// kavrin-make itself in a pseudo-terminal: a real gcc build stepped through,
// fixed and built again; saved output read from a pipe with the keys from the
// terminal; and the plain runs that never open the editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

const std::string kProgram = KAVRIN_MAKE_BINARY;

bool haveGcc() {
  return access("/usr/bin/gcc", X_OK) == 0 || access("/usr/local/bin/gcc", X_OK) == 0;
}

TEST(KavrinMake, GccErrorsSteppedFixedAndBuiltAgainClean) {
  if (!haveGcc()) GTEST_SKIP() << "gcc is not installed";
  TempDir dir;
  dir.write("broken.c",
            "int main(void)\n"
            "{\n"
            "    int x = y;\n"
            "    return x\n"
            "}\n");
  PtySession s({.program = kProgram, .args = {"gcc", "-c", "broken.c"}, .cwd = dir.path()});

  // The first error: 'y' at line 3, column 13 (screen row 4 under the
  // status row); gcc's own text on the message row.
  ASSERT_TRUE(s.waitForText("Error 1: error: 'y' undeclared (first use in this function)"))
      << s.dump();
  EXPECT_EQ(s.row(1).rfind("Error 1: error: 'y' undeclared", 0), 0u) << s.dump();
  EXPECT_TRUE(s.waitUntil([&] { return s.cursorRow() == 4 && s.cursorCol() == 13; })) << s.dump();

  // Alt-X: the second, the missing semicolon after "return x".
  s.send("\x1bx");
  ASSERT_TRUE(s.waitForText("Error 2: error: expected ';' before '}' token")) << s.dump();
  EXPECT_TRUE(s.waitUntil([&] { return s.cursorRow() == 5 && s.cursorCol() == 13; })) << s.dump();

  // Fix it, go back to the first (Alt-E twice: the first lands on the
  // second's place again) and fix that, then save through the dialogue.
  s.send(";");
  s.send(
      "\x1b"
      "e");
  ASSERT_TRUE(s.waitForText("Error 2:")) << s.dump();
  s.send(
      "\x1b"
      "e");
  ASSERT_TRUE(s.waitForText("Error 1:")) << s.dump();
  s.send(
      "\x07"
      "1");            // ^G deletes the y
  s.send("\x0b\x04");  // ^K^D
  ASSERT_TRUE(s.waitForText("Y/N -> ")) << s.dump();
  s.send("y");
  ASSERT_TRUE(s.waitForText("Create .BAK")) << s.dump();
  s.send("n");
  ASSERT_TRUE(s.waitForText("Build again? Y/N")) << s.dump();
  EXPECT_EQ(dir.read("broken.c"),
            "int main(void)\n"
            "{\n"
            "    int x = 1;\n"
            "    return x;\n"
            "}\n");
  s.send("y");
  ASSERT_TRUE(s.waitForText("Build clean.")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_TRUE(dir.exists("broken.o"));
}

// Saved output piped in: the keys come from the terminal. F10 saves the
// changed file and says so on the next file's row 25; a missing file is
// named and skipped; a log cannot be read again, so no question follows.
TEST(KavrinMake, LogFromAPipeKeysFromTheTerminal) {
  TempDir dir;
  dir.write("a.txt", "one\ntwo\n");
  dir.write("b.txt", "three\n");
  dir.write("build.log",
            "a.txt:2:two\n"
            "gone.txt:1:x\n"
            "b.txt:1:three\n");
  PtySession s({.program = "/bin/sh",
                .args = {"-c", "exec " + kProgram + " -f - < build.log"},
                .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("Error 1: two")) << s.dump();
  s.send("X");
  s.send("\x1b[21~");  // F10
  ASSERT_TRUE(s.waitForText("Error 3: three")) << s.dump();
  EXPECT_EQ(s.row(25), "Edited file saved to \"a.txt\"; Skipped gone.txt: no such file");
  EXPECT_EQ(dir.read("a.txt"), "one\nXtwo\n");
  s.send("\x1b[21~");
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  EXPECT_EQ(dir.read("b.txt"), "three\n");
}

std::string capturedFile(const std::string& name) {
  std::ifstream in(std::string(KAVRIN_SOURCE_DIR) + "/tests/make/captured/" + name,
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// flake8's real output over a file whose first finding is at 1:1 and with
// two findings at one place: Alt-X moves on from 1:1, and the two share a
// stop whose message names both.
TEST(KavrinMake, AltXStepsFromTheFirstByteAndThroughTwoErrorsAtOnePlace) {
  TempDir dir;
  dir.write("report.py", capturedFile("flake8_tabs/report.py"));
  dir.write("lint.log", capturedFile("flake8_tabs.txt"));
  PtySession s({.program = kProgram, .args = {"-f", "lint.log"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("Error 1: F401 'os' imported but unused")) << s.dump();
  EXPECT_TRUE(s.waitUntil([&] { return s.cursorRow() == 2 && s.cursorCol() == 1; })) << s.dump();
  s.send("\x1bx");
  ASSERT_TRUE(
      s.waitForText("Error 2: W191 indentation contains tabs; E101 indentation contains mixed"))
      << s.dump();
  // Line 6, "    <TAB>return": the TAB after four blanks.
  EXPECT_TRUE(s.waitUntil([&] { return s.cursorRow() == 7 && s.cursorCol() == 5; })) << s.dump();
  s.send("\x1bx");
  ASSERT_TRUE(s.waitForText("Error 4: E702 multiple statements")) << s.dump();
  s.send(
      "\x1b"
      "e");
  ASSERT_TRUE(s.waitForText("Error 2: W191")) << s.dump();
  s.send(
      "\x1b"
      "e");
  ASSERT_TRUE(s.waitForText("Error 1: F401")) << s.dump();
  s.send("\x1bq");  // Alt-Q: nothing changed, nothing asked
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
}

// Y reads a log again: the same places open a fresh editor on the terminal
// taken over anew; a log emptied meanwhile names no places.
TEST(KavrinMake, BuildAgainReadsTheLogAnew) {
  TempDir dir;
  dir.write("a.txt", "one\n");
  dir.write("build.log", "a.txt:1:one\n");
  PtySession s({.program = kProgram, .args = {"-f", "build.log"}, .cwd = dir.path()});
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The editor on a screen of its own: the message and the help line.
    ASSERT_TRUE(s.waitUntil([&] {
      return s.row(1) == "Error 1: one" && s.row(25).rfind("KAVRIN-MAKE: ", 0) == 0;
    })) << s.dump();
    s.send("\x1b[21~");  // F10
    ASSERT_TRUE(s.waitForText("Build again? Y/N")) << s.dump();
    ASSERT_TRUE(s.waitForText("No Changes to \"a.txt\"")) << s.dump();
    if (round == 2) dir.write("build.log", "all fine\n");
    s.send("y");
  }
  ASSERT_TRUE(s.waitForText("No error places in build.log.")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

// As in kavrin: a signal that ends the program keeps the unsaved text of the
// file being edited in a rescue file beside it, and leaves the file alone.
TEST(KavrinMake, AnEndingSignalKeepsTheUnsavedText) {
  TempDir dir;
  dir.write("a.txt", "one\n");
  dir.write("build.log", "a.txt:1:one\n");
  PtySession s({.program = kProgram, .args = {"-f", "build.log"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("Error 1: one")) << s.dump();
  s.send("X");
  ASSERT_TRUE(s.waitUntil([&] { return s.cursorCol() == 2; })) << s.dump();
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.dump();
  EXPECT_EQ(dir.read("a.txt"), "one\n");
  EXPECT_NE(dir.read("a.txt.save").find("Xone"), std::string::npos) << s.dump();
  EXPECT_TRUE(s.waitForText("a.txt.save")) << s.dump();
}

bool anyRowStartsWith(const PtySession& s, const std::string& start) {
  for (const std::string& row : s.rowsText())
    if (row.rfind(start, 0) == 0) return true;
  return false;
}

// kavrin-make's help lists its own keys with the editor's.
TEST(KavrinMake, TheHelpScreenAddsItsOwnKeys) {
  TempDir dir;
  dir.write("a.txt", "one\n");
  dir.write("build.log", "a.txt:1:one\n");
  PtySession s({.program = kProgram, .args = {"-f", "build.log"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("Error 1: one")) << s.dump();
  s.sendKeys("<F1>");
  ASSERT_TRUE(s.waitForText("Esc or F1: back to the text")) << s.dump();
  s.sendKeys("^QC");  // to the end of the list
  ASSERT_TRUE(s.waitUntil([&] { return anyRowStartsWith(s, "SaveAndNextFile    F10"); }))
      << s.dump();
  EXPECT_TRUE(anyRowStartsWith(s, "NextError          Alt-X")) << s.dump();
  EXPECT_TRUE(anyRowStartsWith(s, "PrevError          Alt-E")) << s.dump();
  EXPECT_TRUE(anyRowStartsWith(s, "LeaveTheRest       Alt-Q")) << s.dump();
  s.sendKeys("<F10>");  // nothing while the help is shown
  s.sendKeys("<Esc>");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 1 ") != std::string::npos; }))
      << s.dump();
  s.sendKeys("<F10>");
  ASSERT_TRUE(s.waitForText("Build again? Y/N")) << s.dump();
  s.send("n");
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
}

// The runs that never open the editor, on a terminal: a clean build, a
// failed one that names no place, a command or log that is not there, a bad
// option.
TEST(KavrinMake, RunsWithoutTheEditor) {
  TempDir dir;
  dir.write("good.log", "compiling\nall fine\n");
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string shown;  // on the terminal
  };
  const Case cases[] = {
      {{"true"}, 0, "Build clean."},
      {{"-f", "good.log"}, 0, "No error places in good.log."},
      // A failure that names no place is no clean build.
      {{"sh", "-c", "echo oops; exit 3"}, 3, "exit status 3"},
      {{"no-such-command-here"}, 127, "cannot run no-such-command-here"},
      {{"-f", "missing.log"}, 1, "cannot open missing.log"},
      {{"--bogus"}, 2, "unknown option '--bogus'"},
      {{"--columns=tabs", "-f", "good.log"}, 2, "invalid argument 'tabs' for '--columns'"},
      {{"--help"}, 0, "The whole manual: man kavrin-make."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    PtySession s({.program = kProgram, .args = c.args, .cwd = dir.path()});
    EXPECT_TRUE(s.waitForText(c.shown)) << s.dump();
    EXPECT_EQ(s.waitForExit(), c.code) << s.dump();
  }
}

// Without a terminal to edit on, kavrin-make says so before the build, not
// after it has run.
TEST(KavrinMake, NoTerminalIsToldBeforeTheBuildRuns) {
  TempDir dir;
  const PlainResult r = runPlain(kProgram, {"sh", "-c", "touch ran"}, dir.path());
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("not a terminal"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.exists("ran"));
}

// Whether a process is still there (a zombie counts as gone: it has ended).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

pid_t pidIn(const TempDir& dir, const char* name) {
  const std::string text = dir.read(name);
  return text.empty() ? 0 : static_cast<pid_t>(std::stol(text));
}

// A build that never ends, with a process in the background that holds the
// output pipe and ignores ^C (as a shell's background jobs do): ending
// kavrin-make ends all of it, and kavrin-make ends as the signal says.
TEST(KavrinMake, AnEndingSignalOrCtrlCEndsTheWholeBuild) {
  const struct {
    const char* what;
    int signal;  // sent to kavrin-make; 0: ^C typed
    int code;
  } cases[] = {
      {"SIGTERM", SIGTERM, 128 + SIGTERM},
      {"SIGHUP", SIGHUP, 128 + SIGHUP},
      {"^C", 0, 128 + SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtySession s(
        {.program = kProgram,
         .args = {"sh", "-c", "sleep 1000 & echo $! > bg; echo $$ > own; echo started; sleep 1000"},
         .cwd = dir.path()});
    ASSERT_TRUE(s.waitForText("started")) << s.dump();
    const pid_t own = pidIn(dir, "own"), bg = pidIn(dir, "bg");
    ASSERT_TRUE(own > 0 && bg > 0);
    if (c.signal)
      kill(s.pid(), c.signal);
    else
      s.send("\x03");
    EXPECT_EQ(s.waitForExit(), c.code) << s.dump();
    EXPECT_TRUE(s.waitUntil([&] { return !running(own) && !running(bg); }))
        << "left running: " << (running(own) ? "the build " : "")
        << (running(bg) ? "its child" : "");
    if (running(bg)) kill(bg, SIGKILL);
    if (running(own)) kill(own, SIGKILL);
  }
}

// The build's own process ends while a process it left behind still holds
// the output pipe: reading stops once the pipe is quiet.
TEST(KavrinMake, ReadingStopsWhenTheBuildHasEndedAndThePipeIsQuiet) {
  TempDir dir;
  PtySession s({.program = kProgram,
                .args = {"sh", "-c", "sleep 1000 & echo $! > bg; echo built"},
                .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("Build clean.")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  const pid_t bg = pidIn(dir, "bg");
  if (bg > 0) kill(bg, SIGKILL);
}

}  // namespace
}  // namespace kavrin::testing
