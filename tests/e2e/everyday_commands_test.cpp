// The real programs in a pseudo-terminal: the help screen and the way back
// from it, going to a line and back, and the modes a file starts in, from the
// file, from the command line and from the KAVRIN variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

const std::string kBackupPrompt = "Create .BAK (backup file) of original file? Y/N -> ";

// Every cell as the terminal shows it, and the cursor. The foreground of a
// blank shows nowhere (the terminal is not told when only it changes).
struct Screen {
  std::vector<std::string> text;
  // Two entries go in per cell, foreground first, so an 80 by 25 screen gives 2000 texts and 4000
  // colours.
  std::vector<Rgb> colours;  // foreground (of a non-blank) and background of each cell
  int col = 0, row = 0;
  // The defaulted comparison covers the vectors' lengths and the cursor too, so screens of
  // different sizes, or with the cursor elsewhere, are unequal.
  bool operator==(const Screen&) const = default;
};

Screen screenOf(const PtySession& s) {
  Screen out;
  for (int r = 1; r <= s.rows(); ++r)
    for (int c = 1; c <= s.cols(); ++c) {
      const TermCell cell = s.cell(c, r);
      out.text.push_back(cell.text);
      out.colours.push_back(cell.text == " " ? Rgb{} : cell.fg);
      out.colours.push_back(cell.bg);
    }
  out.col = s.cursorCol();
  out.row = s.cursorRow();
  return out;
}

// rfind with position 0 tries a match at the row's start only, so text further along the row does
// not count.
bool anyRowStartsWith(const PtySession& s, const std::string& start) {
  for (const std::string& row : s.rowsText())
    if (row.rfind(start, 0) == 0) return true;
  return false;
}

std::string numberedLines(int n) {
  std::string t;
  for (int i = 1; i <= n; ++i) t += "line " + std::to_string(i) + "\n";
  return t;
}

// Leaves through the exit dialogue, saving without a backup.
void saveAndQuit(PtySession& s) {
  // The text must have been changed, or the dialogue asks nothing and the first wait fails. Each
  // answer is sent only once its question is up. A failed ASSERT leaves this helper alone; the
  // calling test goes on to its next statement.
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("y");
  ASSERT_TRUE(s.waitForText(kBackupPrompt)) << s.dump();
  s.sendKeys("n");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

TEST(HelpScreen, NamesQuitWithItsKeyAndEscBringsBackTheExactScreen) {
  TempDir dir;
  dir.write("notes.txt", numberedLines(40));
  PtySession s({.program = KAVRIN_BINARY, .args = {"+30:3", "notes.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("line 30")) << s.dump();
  s.sendKeys("^KB<Down>^KK");  // a block shown, for colours of every kind
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 31") != std::string::npos; }))
      << s.dump();
  const Screen before = screenOf(s);

  s.sendKeys("<F1>");
  // On the first page, with its key.
  ASSERT_TRUE(s.waitUntil([&] {
    // Four letters and 28 blanks put the key's name at column 33.
    return anyRowStartsWith(s, "Quit" + std::string(28, ' ') + "^K^D");
  })) << s.dump();
  // The version macro is joined to the literal before it, so it has to be defined as a string
  // literal.
  EXPECT_NE(s.row(1).find("kavrin " KAVRIN_VERSION), std::string::npos) << s.dump();
  EXPECT_NE(s.row(1).find("Esc or F1: back to the text"), std::string::npos) << s.dump();
  EXPECT_NE(s.row(24).find("File form: LF line ends, UTF-8"), std::string::npos) << s.dump();
  EXPECT_EQ(s.row(25), kHelpLine) << "the help line stays";

  s.sendKeys("<Esc>");
  // The redraw reaches the terminal in pieces, so the whole screen is read again until text,
  // colours and cursor all match the snapshot.
  EXPECT_TRUE(s.waitUntil([&] { return screenOf(s) == before; })) << s.dump();
  // Marking a block and reading the help change no text, so the editor leaves without a question
  // and no answer is sent.
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), numberedLines(40));
}

// A resize while the help is shown draws it again at the new size, and the
// text comes back at that size.
TEST(HelpScreen, FollowsAResize) {
  TempDir dir;
  // At 40 rows the text takes rows 2 to 39, which is 38 lines; 60 lines fill that with some to
  // spare.
  dir.write("notes.txt", numberedLines(60));
  PtySession s({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("line 1")) << s.dump();
  s.sendKeys("<F1>");
  ASSERT_TRUE(s.waitForText("Esc or F1: back to the text")) << s.dump();
  // The list gets the screen's height less three rows: 25 - 3 = 22 here, 40 - 3 = 37 after the
  // resize.
  ASSERT_TRUE(s.waitUntil([&] { return s.row(24).find("lines 1-22 of ") != std::string::npos; }))
      << s.dump();
  s.resize(100, 40);
  // The window's rows 1 to 37 hold the list now, row 39 says so.
  EXPECT_TRUE(s.waitUntil([&] { return s.row(39).find("lines 1-37 of ") != std::string::npos; }))
      << s.dump();
  EXPECT_NE(s.row(1).find("Esc or F1: back to the text"), std::string::npos) << s.dump();
  EXPECT_EQ(s.row(2), "Help and leaving") << s.dump();
  s.sendKeys("<Esc>");
  EXPECT_TRUE(s.waitUntil([&] { return s.row(39) == "line 38" && s.row(2) == "line 1"; }))
      << s.dump();
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

TEST(GotoLine, GoesToTheLineAndCtrlQPGoesBack) {
  TempDir dir;
  dir.write("notes.txt", numberedLines(40));
  PtySession s({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2) == "line 1"; })) << s.dump();
  s.sendKeys("^Q^G");
  ASSERT_TRUE(s.waitForText("Go to line: ")) << s.dump();
  s.sendKeys("30<Enter>");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 30") != std::string::npos; }))
      << s.dump();
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_EQ(s.row(s.cursorRow()), "line 30");
  s.sendKeys("^Q^P");
  EXPECT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 1 ") != std::string::npos; }))
      << s.dump();
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

struct ModeCase {
  const char* name;
  const char* file;
  std::string text;
  std::vector<std::string> env;
  std::vector<std::string> options;
  const char* keys;  // from the start of the text
  std::string saved;
  bool tabShown;
};

// GoogleTest finds this through the argument's namespace and prints the name in place of the
// struct's raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.name;
}

class StartModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(StartModes, GiveWhatTheKeysType) {
  const ModeCase& c = GetParam();
  TempDir dir;
  dir.write(c.file, c.text);
  std::vector<std::string> args = c.options;
  args.push_back(c.file);
  PtySession s({.program = KAVRIN_BINARY, .args = args, .cwd = dir.path(), .env = c.env});
  // The text's first line, up to its LF, is expected on row 2: "all:" or "def f():". It must look
  // on the screen as it does in the file, so it can hold no tab.
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2) == c.text.substr(0, c.text.find('\n')); }))
      << s.dump();
  s.sendKeys(c.keys);
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 3 ") != std::string::npos; }))
      << s.dump();
  EXPECT_EQ(s.row(1).find("Tab ") == 38, c.tabShown) << s.dump();
  saveAndQuit(s);
  EXPECT_EQ(dir.read(c.file), c.saved);
}

const std::string kMakefile = "all:\n\techo old\n";
// The keys type no blanks before "b = a", so the four in the saved line can only come from Enter
// repeating the indent of the line above.
const std::string kPython = "def f():\n    a = 1\n    return a\n";

// With the prefix left empty, the case's name directly follows the test's name. Names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, StartModes,
                         ::testing::Values(ModeCase{"MakefileTabIsATab",
                                                    "Makefile",
                                                    kMakefile,
                                                    {},
                                                    {},
                                                    "<Down><End><Enter><Tab>echo hi",
                                                    "all:\n\techo old\n\techo hi\n",
                                                    true},
                                           ModeCase{"NoTabsInTheVariableGivesBlanks",
                                                    "Makefile",
                                                    kMakefile,
                                                    {"KAVRIN=--no-tabs"},
                                                    {},
                                                    "<Down><End><Enter><Tab>echo hi",
                                                    "all:\n\techo old\n        echo hi\n",
                                                    false},
                                           ModeCase{"TheCommandLineWinsOverTheVariable",
                                                    "Makefile",
                                                    kMakefile,
                                                    {"KAVRIN=--no-tabs"},
                                                    {"--tabs"},
                                                    "<Down><End><Enter><Tab>echo hi",
                                                    "all:\n\techo old\n\techo hi\n",
                                                    true},
                                           ModeCase{
                                               "PythonNewLineAtTheIndent",
                                               "tool.py",
                                               kPython,
                                               {},
                                               {},
                                               "<Down><End><Enter>b = a",
                                               "def f():\n    a = 1\n    b = a\n    return a\n",
                                               false},
                                           ModeCase{"NoIndentStartsAtTheMargin",
                                                    "tool.py",
                                                    kPython,
                                                    {},
                                                    {"--no-indent"},
                                                    "<Down><End><Enter>b = a",
                                                    "def f():\n    a = 1\nb = a\n    return a\n",
                                                    false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(OptionsVariable, ABadOptionInItIsSaidToComeFromIt) {
  TempDir dir;
  // The shell sets the variable for this one command, and the single quotes keep both options in
  // its value. The valid --tabs comes first, so the message must pick out the second option alone.
  // The shell hands on the program's exit code.
  const PlainResult r = runPlain(
      "/bin/sh", {"-c", "KAVRIN='--tabs --bogus' '" KAVRIN_BINARY "' notes.txt"}, dir.path());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(
      r.err,
      "kavrin: in KAVRIN: unknown option --bogus\nTry 'kavrin --help' for more information.\n");
  // The bad option ends the program before it creates the file named after it.
  EXPECT_FALSE(dir.exists("notes.txt"));
}

}  // namespace
}  // namespace kavrin::testing
