// The program's start before the screen is set up: usage, the own-name check
// with its self-rename, and the refusal to run without a terminal. These run
// the real binary with plain pipes or on a pseudo-terminal.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

namespace fs = std::filesystem;

// Holds no line end: the pipe tests add "\n" themselves, while the terminal tests compare it with
// a screen row, which has none.
const std::string kUsage = "Usage: KAVRIN filename.ext";

// A copy of the program under another name, in its own directory.
std::string copyProgram(const TempDir& dir, const std::string& name) {
  // Tests that trigger the self-rename must run such a copy, since the program renames the file it
  // was started from, and KAVRIN_BINARY has to stay in place for the other tests.
  const std::string path = dir / name;
  // copy_file also copies the permission bits, so the copy can be executed. It throws if the
  // target name is already taken.
  fs::copy_file(KAVRIN_BINARY, path);
  return path;
}

TEST(StartUp, UsageWithoutAFileNameIsAPlainLineEvenIntoAPipe) {
  TempDir dir;
  const PlainResult r = runPlain(KAVRIN_BINARY, {}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, kUsage + "\n");
  EXPECT_EQ(r.err, "");
}

TEST(StartUp, UsageOnATerminalLeavesTheScreenAsItIs) {
  PtySession s({.program = KAVRIN_BINARY});
  EXPECT_EQ(s.waitForExit(), 1);
  EXPECT_EQ(s.row(1), kUsage) << s.dump();
  EXPECT_EQ(s.row(2), "");
  // Rows and columns count from 1, so row 2, column 1 means that the usage line ended with a line
  // break and nothing was printed after it.
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorCol(), 1);
  // Searches the raw bytes, because a control sequence without a visible effect would not show in
  // the row checks.
  EXPECT_EQ(s.output().find("\x1b"), std::string::npos) << "no terminal control was sent";
}

TEST(StartUp, OnlyTheFirstParameterCountsForUsage) {
  // Further parameters are ignored: two of them still need no usage line.
  TempDir dir;
  // Neither file exists in the new directory. Only the absence of the usage line is checked, not
  // how the run ends.
  const PlainResult r = runPlain(KAVRIN_BINARY, {"a.txt", "b.txt"}, dir.path());
  EXPECT_EQ(r.out.find(kUsage), std::string::npos) << r.out;
}

struct NoTerminalCase {
  const char* name;
  bool stdinPipe;  // else /dev/null
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in place of
// the struct's raw bytes.
void PrintTo(const NoTerminalCase& c, std::ostream* os) {
  *os << c.name;
}

class NotATerminal : public ::testing::TestWithParam<NoTerminalCase> {};

TEST_P(NotATerminal, OneClearLineAndTheFileUntouched) {
  TempDir dir;
  const std::string text = "keep me\r\n";
  dir.write("notes.txt", text);
  // Taken before the run, so that a rewrite with the very same bytes is noticed too, which
  // comparing the content alone would miss.
  const auto before = fs::last_write_time(dir.path() / "notes.txt");
  const std::string input = "y";
  const PlainResult r =
      runPlain(KAVRIN_BINARY, {"notes.txt"}, dir.path(), GetParam().stdinPipe ? &input : nullptr);
  EXPECT_EQ(r.exitCode, 1);
  // The message may come on either stream; joined, both together must amount to one line.
  const std::string all = r.out + r.err;
  // Has to stop the test here: for an empty string, size() - 1 wraps around to npos, which is also
  // what find returns, and the one-line check would pass.
  ASSERT_FALSE(all.empty());
  // The first line break must also be the last character, which rules out a second line as well as
  // a missing line end.
  EXPECT_EQ(all.find('\n'), all.size() - 1) << "exactly one line: " << all;
  // 80 columns of text plus the line break make 81.
  EXPECT_LE(all.size(), 81u) << "it fits in 80 columns: " << all;
  EXPECT_NE(all.find("terminal"), std::string::npos) << all;
  EXPECT_EQ(all.find('\x1b'), std::string::npos) << "no terminal control: " << all;
  EXPECT_EQ(dir.read("notes.txt"), text);
  EXPECT_EQ(fs::last_write_time(dir.path() / "notes.txt"), before);
  EXPECT_FALSE(dir.exists("notes.BAK"));
}

INSTANTIATE_TEST_SUITE_P(, NotATerminal,
                         ::testing::Values(NoTerminalCase{"StdinDevNull", false},
                                           NoTerminalCase{"StdinPipe", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(StartUp, StdinNotATerminalWhileOutputIsOne) {
  TempDir dir;
  dir.write("notes.txt", "keep me\r\n");
  PtySession s({.program = KAVRIN_BINARY,
                .args = {"notes.txt"},
                .cwd = dir.path(),
                .stdinFromDevNull = true});
  EXPECT_EQ(s.waitForExit(), 1);
  EXPECT_NE(s.row(1).find("terminal"), std::string::npos) << s.dump();
  EXPECT_EQ(s.row(2), "") << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "keep me\r\n");
}

struct BadTermCase {
  const char* name;
  const char* term;
  const char* says;  // part of the message
};

void PrintTo(const BadTermCase& c, std::ostream* os) {
  *os << c.name;
}

class UnusableTerminal : public ::testing::TestWithParam<BadTermCase> {};

TEST_P(UnusableTerminal, OneLineThatFitsAndTheFileUntouched) {
  const BadTermCase& c = GetParam();
  TempDir dir;
  dir.write("notes.txt", "keep me\r\n");
  PtySession s(
      {.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path(), .term = c.term});
  EXPECT_EQ(s.waitForExit(), 1);
  EXPECT_NE(s.row(1).find(c.says), std::string::npos) << s.dump();
  // A message longer than the row would wrap and leave text here, just as a second line would.
  EXPECT_EQ(s.row(2), "") << "one line of at most 80 columns: " << s.dump();
  EXPECT_EQ(s.output().find('\x1b'), std::string::npos) << "the terminal was not touched";
  EXPECT_EQ(s.output().find('\a'), std::string::npos) << "nothing rang";
  EXPECT_EQ(dir.read("notes.txt"), "keep me\r\n");
  EXPECT_FALSE(dir.exists("notes.txt.save"));
}

// In the control-bytes case the name holds a bell and an escape sequence that clears the screen.
// The expected text has \a as U+2022 and \x1b as U+2190, while the harmless "[2J" stays as typed.
INSTANTIATE_TEST_SUITE_P(
    , UnusableTerminal,
    ::testing::Values(BadTermCase{"Unknown", "no-such-terminal-type", "unknown terminal type"},
                      BadTermCase{"Unset", "", "TERM is not set"},
                      // Its control bytes show as glyphs; none reaches the terminal.
                      BadTermCase{"ControlBytesInTheName", "bad\aterm\x1b[2J",
                                  "unknown terminal type \"bad\u2022term\u2190[2J\""},
                      BadTermCase{"CannotPlaceTheCursor", "dumb", "cannot place the cursor"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(NameCheck, ANameContainingKavrinPasses) {
  TempDir dir;
  const std::string program = copyProgram(dir, "xkavrin-2");
  const PlainResult r = runPlain(program, {}, dir.path());
  EXPECT_EQ(r.out, kUsage + "\n");
  EXPECT_TRUE(dir.exists("xkavrin-2"));
  EXPECT_FALSE(dir.exists("kavrin"));
}

TEST(NameCheck, TheCheckIsCaseSensitive) {
  TempDir dir;
  const std::string program = copyProgram(dir, "KAVRIN");
  const PlainResult r = runPlain(program, {}, dir.path());
  // rfind with position 0 can match only at the start, so this is a "starts with" test. The two
  // exists checks below need a file system that tells upper from lower case.
  EXPECT_EQ(r.out.rfind("Please do not rename kavrin\n", 0), 0u) << r.out;
  EXPECT_TRUE(dir.exists("kavrin"));
  EXPECT_FALSE(dir.exists("KAVRIN"));
}

TEST(NameCheck, RenamedWithoutATerminalSkipsTheKeyWait) {
  TempDir dir;
  const std::string program = copyProgram(dir, "editor");
  // Runs in "/" with the program given by its full path, so a rename relative to the working
  // directory would show up as /kavrin.
  const PlainResult r = runPlain(program, {}, "/");
  EXPECT_EQ(r.exitCode, 1);
  // The exact comparison also proves that no "Hit any key" prompt was printed. Without a file name
  // the run then goes on to the usage line and exit code 1.
  EXPECT_EQ(r.out, "Please do not rename kavrin\n" + program + " renamed to kavrin\n" +
                       "Use kavrin from now on.\n" + kUsage + "\n");
  EXPECT_TRUE(dir.exists("kavrin")) << "renamed in its own directory, not the working one";
  EXPECT_FALSE(dir.exists("editor"));
  EXPECT_FALSE(fs::exists("/kavrin"));
}

TEST(NameCheck, RenamedOnATerminalWaitsForAKeyThenGoesOn) {
  TempDir dir;
  const std::string program = copyProgram(dir, "editor");
  PtySession s({.program = program, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("Hit any key to continue...")) << s.dump();
  EXPECT_EQ(s.row(1), "Please do not rename kavrin");
  EXPECT_EQ(s.row(2), program + " renamed to kavrin");
  EXPECT_EQ(s.row(3), "Use kavrin from now on.");
  EXPECT_FALSE(s.exited());
  // An extended key: all of its bytes make the one key.
  s.sendKeys("<Up>");
  EXPECT_EQ(s.waitForExit(), 1);
  // The prompt has no line end, so the usage line follows it on the same row.
  EXPECT_EQ(s.row(4), "Hit any key to continue..." + kUsage) << s.dump();
  EXPECT_TRUE(dir.exists("kavrin"));
  const termios modes = s.terminalModes();
  // Line input and echo must be on again after the exit, or the next program on this terminal
  // would start without them.
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
}

TEST(NameCheck, AnEndingSignalEndsTheKeyWait) {
  TempDir dir;
  const std::string program = copyProgram(dir, "editor");
  PtySession s({.program = program, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("Hit any key to continue...")) << s.dump();
  // Sent only once the prompt is on the screen, so the rename is already done and the new name
  // must remain afterwards.
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.dump();
  EXPECT_TRUE(dir.exists("kavrin"));
  const termios modes = s.terminalModes();
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
}

TEST(NameCheck, FailedRenameIsFatalAndReplacesNothing) {
  TempDir dir;
  const std::string program = copyProgram(dir, "editor");
  dir.write("kavrin", "another file of that name");
  const PlainResult r = runPlain(program, {"notes.txt"}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  // Exit code 1 is also what usage gives, so the text tells the two apart: nothing follows the
  // rename message, although a file name was passed.
  EXPECT_EQ(r.out, "Please do not rename kavrin\nPlease rename " + program + " to kavrin\n");
  // A plain POSIX rename silently replaces an existing target, so the content is compared, not
  // just the file's existence.
  EXPECT_EQ(dir.read("kavrin"), "another file of that name");
  EXPECT_TRUE(dir.exists("editor"));
}

}  // namespace
}  // namespace kavrin::testing
