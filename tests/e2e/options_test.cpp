// The real program's options: what each prints and gives as its exit code,
// where +LINE puts the cursor, and the names it does not open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

// Runs the program in two ways: through plain pipes, where it must answer and exit, and on a
// pseudo-terminal, where the options take effect in the editor. Tables of cases drive most tests,
// and each case's name field becomes the name of its test. The terminal tests wait for the help
// line on row 25 before sending keys, then leave with ^K^D. That exits at once if nothing was
// typed, and otherwise leads to the save questions.
const std::string kUsage = "Usage: KAVRIN filename.ext\n";
// What follows the line that says why a command line cannot be read.
const std::string kTryHelp = "Try 'kavrin --help' for more information.\n";
// What a run with plain pipes says once it gets as far as the terminal.
const std::string kNoTerminal = "kavrin: standard input and output are not a terminal\n";

struct PlainCase {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::string out;  // standard output: exactly, or its start when it ends in "..."
  std::string err;  // standard error, exactly
};

// gtest calls this to show a parameter, so a failure gives the case's name instead of a dump of
// its bytes.
void PrintTo(const PlainCase& c, std::ostream* os) {
  *os << c.name;
}

// A trailing "..." is a marker and is cut off before comparing: "Usage: kavrin [OPTION]..."
// accepts any text that starts with "Usage: kavrin [OPTION]". Without the marker the match is
// exact, so an empty expectation demands empty output. The size test comes first because for a
// text under three characters the subtraction would wrap around and compare would throw.
bool matches(const std::string& text, const std::string& expected) {
  const std::string dots = "...";
  if (expected.size() >= dots.size() &&
      expected.compare(expected.size() - dots.size(), dots.size(), dots) == 0)
    return text.rfind(expected.substr(0, expected.size() - dots.size()), 0) == 0;
  return text == expected;
}

class Options : public ::testing::TestWithParam<PlainCase> {};

TEST_P(Options, WriteTheirAnswerAndOpenNothing) {
  const PlainCase& c = GetParam();
  TempDir dir;
  const PlainResult r = runPlain(KAVRIN_BINARY, c.args, dir.path());
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_TRUE(matches(r.out, c.out)) << r.out;
  EXPECT_EQ(r.err, c.err);
  // This matters most for the cases that get past the options with a file name, since they stop
  // only at the missing terminal.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no file was made";
}

const std::string kVersion = "kavrin " KAVRIN_VERSION "\n";

// The exit code is 0 for an answer that was asked for, 2 for a command line that cannot be read,
// and 1 when no file is named or there is no terminal. Help wins even with a file name beside it.
// In DashDash the terminal message is the proof that "-notes" was taken as a name, since as an
// option it would give code 2.
INSTANTIATE_TEST_SUITE_P(
    , Options,
    ::testing::Values(
        PlainCase{"NoArgument", {}, 1, kUsage, ""},
        PlainCase{"OptionsButNoName", {"--lf", "+3"}, 1, kUsage, ""},
        PlainCase{"Help", {"--help"}, 0, "Usage: kavrin [OPTION]... [+LINE[:COL]] FILE\n...", ""},
        PlainCase{"ShortHelp", {"-h", "notes.txt"}, 0, "Usage: kavrin [OPTION]...", ""},
        PlainCase{"Version", {"--version"}, 0, kVersion, ""},
        PlainCase{"ShortVersion", {"-V"}, 0, kVersion, ""},
        PlainCase{"UnknownOption",
                  {"--bogus", "notes.txt"},
                  2,
                  "",
                  "kavrin: unknown option --bogus\n" + kTryHelp},
        PlainCase{"BadPlace",
                  {"+x", "notes.txt"},
                  2,
                  "",
                  "kavrin: not a place in the file: +x (give +LINE or +LINE:COL)\n" + kTryHelp},
        PlainCase{"StandardInput",
                  {"-"},
                  2,
                  "",
                  "kavrin: cannot edit \"-\" (standard input): kavrin reads its keys from the "
                  "terminal\n" +
                      kTryHelp},
        // Past the options, on to the terminal, which a pipe is not.
        PlainCase{"FurtherNames",
                  {"a.txt", "b.txt", "c"},
                  1,
                  "",
                  "kavrin edits one file; not opened: b.txt c\n" + kNoTerminal},
        PlainCase{"DashDash", {"--", "-notes"}, 1, "", kNoTerminal}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(OptionsWriteError, AFullOutputIsAFailure) {
  TempDir dir;
  // Every write to /dev/full fails as if the disk were full. The shell is there to make the
  // redirection, and it passes on the program's exit code and its standard error.
  const PlainResult r =
      runPlain("/bin/sh", {"-c", std::string(KAVRIN_BINARY) + " --help >/dev/full"}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "kavrin: cannot write to standard output\n");
}

struct PlaceCase {
  const char* name;
  std::vector<std::string> args;
  // The space after the column number matters: without it "Col 1" would also match columns 10 to
  // 19.
  std::string status;  // on the status row
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

class StartPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(StartPlace, PutsTheCursorThere) {
  TempDir dir;
  dir.write("notes.txt", "one\r\ntwo\r\n\tthree\r\nfour\r\n");
  dir.write("-notes", "dash\r\n");
  PtySession s({.program = KAVRIN_BINARY, .args = GetParam().args, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  // The help line on row 25 does not prove that row 1 is drawn yet, so the status is waited for as
  // well.
  EXPECT_TRUE(s.waitUntil([&] { return s.row(1).find(GetParam().status) != std::string::npos; }))
      << s.dump();
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(
    , StartPlace,
    ::testing::Values(PlaceCase{"NoPlace", {"notes.txt"}, "Line 1    Col 1 "},
                      PlaceCase{"Line", {"+2", "notes.txt"}, "Line 2    Col 1 "},
                      // Column 2 of "\tthree" is the t, shown at column 9.
                      PlaceCase{"LineAndColumn", {"+3:2", "notes.txt"}, "Line 3    Col 9 "},
                      PlaceCase{"PastTheEnd", {"+62", "notes.txt"}, "Line 4    Col 1 "},
                      PlaceCase{"AfterDashDash", {"+1:3", "--", "-notes"}, "Line 1    Col 3 "}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(FurtherNames, AreNamedAboveTheScreenAndNotMade) {
  TempDir dir;
  PtySession s({.program = KAVRIN_BINARY, .args = {"a.txt", "b.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  // The program ends this line with a bare line feed, as the FurtherNames pipe case shows; the
  // terminal adds the carriage return.
  EXPECT_NE(s.output().find("kavrin edits one file; not opened: b.txt\r\n"), std::string::npos);
  // Both are offsets into the output, and the first escape byte marks where screen control begins.
  EXPECT_LT(s.output().find("not opened"), s.output().find('\x1b')) << "before the screen";
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_FALSE(dir.exists("b.txt"));
}

struct FormCase {
  const char* name;
  std::vector<std::string> options;
  std::string before;  // the file's bytes; empty: a new file
  std::string saved;   // after typing "z" at the start and saving
};

void PrintTo(const FormCase& c, std::ostream* os) {
  *os << c.name;
}

class SaveFormOption : public ::testing::TestWithParam<FormCase> {};

TEST_P(SaveFormOption, ChoosesTheLineEndsSaved) {
  const FormCase& c = GetParam();
  TempDir dir;
  // An empty before leaves the file out altogether, so the program starts on a name that does not
  // exist.
  if (!c.before.empty()) dir.write("notes.txt", c.before);
  std::vector<std::string> args = c.options;
  args.push_back("notes.txt");
  PtySession s({.program = KAVRIN_BINARY, .args = args, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  s.sendKeys("z^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.send("y");
  ASSERT_TRUE(s.waitForText("Y/N -> ")) << s.dump();
  s.send("n");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), c.saved);
}

// Typing puts "z" in front of the first line, so "a\nb\n" is saved as "za\nb\n" and any other
// difference comes from the form. With no option the file keeps the form it was loaded with. --lf
// drops the \x1a mark, while --crlf keeps one that is there but adds none. A new file holding just
// "z" has no line break to convert, and neither option appends one.
INSTANTIATE_TEST_SUITE_P(
    , SaveFormOption,
    ::testing::Values(FormCase{"LfFileAsLoaded", {}, "a\nb\n", "za\nb\n"},
                      FormCase{"CrLfFileAsLoaded", {}, "a\r\nb\r\n", "za\r\nb\r\n"},
                      FormCase{"CrLfFileWithItsMark", {}, "a\r\nb\r\n\x1a", "za\r\nb\r\n\x1a"},
                      FormCase{"CrLfMadeLf", {"--lf"}, "a\r\nb\r\n\x1a", "za\nb\n"},
                      // Line ends only: no end-of-file mark comes with them.
                      FormCase{"LfMadeCrLf", {"--crlf"}, "a\nb\n", "za\r\nb\r\n"},
                      FormCase{"MarkedLfMadeCrLf", {"--crlf"}, "a\nb\n\x1a", "za\r\nb\r\n\x1a"},
                      FormCase{"NewFileCrLf", {"--crlf"}, "", "z"},
                      FormCase{"NewFileLf", {"--lf"}, "", "z"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kavrin::testing
