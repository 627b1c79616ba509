// The whole program on a pseudo-terminal: the screen while editing, the exit
// dialogue, what ends up in the files, and the terminal given back.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHyphens(54, '-');
const std::string kBackupPrompt = "Create .BAK (backup file) of original file? Y/N -> ";
const std::string kBakNote = "Note: .BAK file created.  You may want to delete the .BAK file";
const std::string kSignOff = "KAVRIN: kavrin text editor, signing off.";

int luminance(Rgb c) {
  return 3 * c.r + 6 * c.g + c.b;
}

class TerminalSession : public ::testing::Test {
 protected:
  // Starts the editor on a file in the scratch directory and waits for its
  // screen: the help line and the status row.
  PtySession& start(const std::string& fileName, PtyOptions o = {}) {
    o.program = KAVRIN_BINARY;
    o.args = {fileName};
    o.cwd = dir.path();
    session.emplace(std::move(o));
    EXPECT_TRUE(waitForEditorScreen(*session)) << session->dump();
    return *session;
  }

  // The screen rows from the hyphen line down, through the last written one.
  std::vector<std::string> dialogueLines() const {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& r : session->rowsText()) {
      in = in || r == kHyphens;
      if (in) out.push_back(r);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

  TempDir dir;
  std::optional<PtySession> session;
};

TEST_F(TerminalSession, HelpLineOnRow25AndStatusRowOnRow1) {
  dir.write("notes.txt", "first line\r\nsecond\r\n");
  PtySession& s = start("notes.txt");
  EXPECT_EQ(s.row(25), kHelpLine);
  const std::string status = s.row(1);
  EXPECT_NE(status.find("Line 1"), std::string::npos) << status;
  EXPECT_NE(status.find("Col 1"), std::string::npos) << status;
  EXPECT_NE(status.find("Insert"), std::string::npos) << status;
  EXPECT_EQ(s.row(2), "first line");
  EXPECT_EQ(s.row(3), "second");
  // Black on light grey: the help line's background is the lighter colour,
  // and it differs from the text area's.
  const TermCell help = s.cell(1, 25), text = s.cell(60, 10);
  EXPECT_GT(luminance(help.bg), luminance(help.fg));
  EXPECT_NE(help.bg, text.bg);
  EXPECT_EQ(s.cell(80, 25).bg, help.bg) << "the help line spans all 80 columns";
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

TEST_F(TerminalSession, QuitOnAnUnmodifiedFile) {
  dir.write("notes.txt", "hello\r\n");
  PtySession& s = start("notes.txt");
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dialogueLines(),
            (std::vector<std::string>{kHyphens, "No Changes to \"notes.txt\"", kSignOff}))
      << s.dump();
  // Written on the terminal's own screen, back from the alternate one, where
  // its cursor stood before the editor started: at the top.
  EXPECT_EQ(s.row(1), kHyphens) << s.dump();
  EXPECT_EQ(s.row(4), "");
  EXPECT_EQ(s.row(s.cursorRow() - 1), kSignOff) << "cursor below the last line: " << s.dump();
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_EQ(dir.read("notes.txt"), "hello\r\n");
  EXPECT_FALSE(dir.exists("notes.BAK"));
}

// Undo and Redo from every default key, as a terminal sends them: undone
// back to the text as read, the file counts as unchanged.
TEST_F(TerminalSession, UndoneBackToTheLoadedTextQuitsWithNoChanges) {
  dir.write("notes.txt", "hello\r\n");
  PtySession& s = start("notes.txt");
  s.sendKeys("new<Enter>^Y^_^_<Alt-U>^^<Alt-R><Alt-U>^_");
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dialogueLines(),
            (std::vector<std::string>{kHyphens, "No Changes to \"notes.txt\"", kSignOff}))
      << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "hello\r\n");
}

// Control bytes are ordinary in a Linux name: the whole name is edited and
// saved, and wherever it is shown its control bytes appear as their glyphs
// and never reach the terminal raw (a BEL there must not ring).
TEST_F(TerminalSession, ANameWithControlBytesIsEditedWholeAndShownAsGlyphs) {
  const std::string name = "re\aport\n.txt";
  dir.write(name, "hello\r\n");
  PtySession& s = start(name);
  EXPECT_NE(s.row(1).find("RE\u2022PORT\u25D9.TXT"), std::string::npos) << s.dump();
  s.sendKeys("X^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("YN");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read(name).substr(0, 8), "Xhello\r\n");
  EXPECT_FALSE(dir.exists("re")) << "the name was cut at a control byte";
  const std::vector<std::string> lines = dialogueLines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), "Edited file saved to \"re\u2022port\u25D9.txt\""),
      lines.end())
      << s.dump();
  EXPECT_EQ(s.output().find('\a'), std::string::npos) << "a BEL reached the terminal";
}

struct SaveCase {
  const char* name;
  const char* before;   // nullptr: no file
  const char* typed;    // keys typed in the editor
  const char* answers;  // keys typed in the exit dialogue
  const char* after;    // the file's bytes afterwards
  const char* backup;   // the .BAK file's bytes; nullptr: none
  std::vector<std::string> lines;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

class TerminalSessionSaves : public TerminalSession,
                             public ::testing::WithParamInterface<SaveCase> {};

TEST_P(TerminalSessionSaves, FileBackupAndDialogueAsAnswered) {
  const SaveCase& c = GetParam();
  if (c.before) dir.write("notes.txt", c.before);
  PtySession& s = start("notes.txt");
  s.sendKeys(c.typed);
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys(c.answers);
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dialogueLines(), c.lines) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), c.after);
  EXPECT_EQ(dir.exists("notes.BAK"), c.backup != nullptr);
  if (c.backup) {
    EXPECT_EQ(dir.read("notes.BAK"), c.backup);
  }
}

// A CR LF file of ASCII is UTF-8: what is typed into it is saved as UTF-8.
const std::string kPcForm = "File form: CR LF line ends, UTF-8";

const SaveCase kSaveCases[] = {
    {"NewFile",
     nullptr,
     "hello",
     "yn",
     "hello",
     nullptr,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "N",
      "File form: LF line ends, UTF-8", "Edited file saved to \"notes.txt\"", kSignOff}},
    {"WithBackup",
     "old\r\n",
     "new",
     "YY",
     "newold\r\n",
     "old\r\n",
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "Y", kBakNote,
      kPcForm, "Edited file saved to \"notes.txt\"", kSignOff}},
    {"WithoutBackup",
     "old\r\n",
     "new",
     "yn",
     "newold\r\n",
     nullptr,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "N", kPcForm,
      "Edited file saved to \"notes.txt\"", kSignOff}},
    {"ChangesIgnored",
     "old\r\n",
     "new",
     "n",
     "old\r\n",
     nullptr,
     {kHyphens, "Note: File was modified.", kSavePrompt + "N", "\"notes.txt\"", kSignOff}},
    // Alt-2 arrives as Esc 2 and is the PC's 0 then 79h: one bell, then yes.
    {"AltTwoAnswersYes",
     "old\r\n",
     "new",
     "x<Alt-2>n",
     "newold\r\n",
     nullptr,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "N", kPcForm,
      "Edited file saved to \"notes.txt\"", kSignOff}},
};

INSTANTIATE_TEST_SUITE_P(, TerminalSessionSaves, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalSession, FailedSaveIsFatalAndTheTextIsKeptElsewhere) {
  fs::create_directory(dir.path() / "sub");
  fs::create_directory(dir.path() / "home");
  PtySession& s = start("sub/notes.txt", {.env = {"HOME=" + (dir / "home")}});
  // The directory goes away while the file is being edited.
  fs::remove_all(dir.path() / "sub");
  s.sendKeys("text^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("yy");
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  const std::vector<std::string> lines = dialogueLines();
  const auto fatal = std::find(lines.begin(), lines.end(), "Error saving file.");
  ASSERT_NE(fatal, lines.end()) << s.dump();
  ASSERT_NE(fatal + 1, lines.end()) << s.dump();
  EXPECT_EQ(fatal[1].rfind("The edited text is in ", 0), 0u) << s.dump();
  // Beside the file is impossible: the rescue goes to the home directory.
  EXPECT_TRUE(s.waitForText("The edited text is in " + (dir / "home/notes.txt.save") +
                            " (no file could be made in " + (dir / "sub") + ")"))
      << s.dump();
  EXPECT_EQ(dir.read("home/notes.txt.save"), "text");
  EXPECT_TRUE(s.waitForText(kBackupPrompt + "Y"));
  EXPECT_FALSE(s.waitForText("Note: .BAK", std::chrono::milliseconds(0)));
}

TEST_F(TerminalSession, FileTooLargeIsFatalAndUntouched) {
  const std::string big(70000, 'x');
  dir.write("big.txt", big);
  PtySession s({.program = KAVRIN_BINARY, .args = {"big.txt"}, .cwd = dir.path()});
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  EXPECT_TRUE(s.waitForText("Unable to read big.txt")) << s.dump();
  EXPECT_EQ(dir.read("big.txt"), big);
  const termios modes = s.terminalModes();
  EXPECT_TRUE((modes.c_lflag & ICANON) && (modes.c_lflag & ECHO));
}

// The terminal is back in its normal modes however the program ends.
class TerminalModesRestored : public TerminalSession, public ::testing::WithParamInterface<int> {};

TEST_P(TerminalModesRestored, AfterTheEnd) {
  dir.write("notes.txt", "hello\r\n");
  PtySession& s = start("notes.txt");
  EXPECT_FALSE(s.terminalModes().c_lflag & ICANON) << "the editor runs the terminal raw";
  const int signal = GetParam();
  if (signal == 0)
    s.sendKeys("^K^D");
  else
    kill(s.pid(), signal);
  const std::optional<int> code = s.waitForExit();
  ASSERT_TRUE(code.has_value()) << s.dump();
  EXPECT_EQ(code, signal == 0 ? 0 : 128 + signal) << s.dump();
  const termios modes = s.terminalModes();
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_TRUE(modes.c_lflag & ECHO);
}

// SIGABRT and SIGSEGV stand for a crash: the terminal comes back before the
// program dies of it.
INSTANTIATE_TEST_SUITE_P(, TerminalModesRestored,
                         ::testing::Values(0, SIGTERM, SIGHUP, SIGABRT, SIGSEGV),
                         [](const auto& info) {
                           return info.param == 0 ? std::string("Quit")
                                                  : std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace kavrin::testing
