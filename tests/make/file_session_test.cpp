// A file's turn in kavrin-make on the in-memory console: where the editor
// opens, what the message row says, how F10 and ^K^D end the turn, and that
// the next file's editor starts afresh.
#include "make/file_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/exit_dialogue.h"
#include "instance/faulty_files.h"
#include "make/error_texts.h"
#include "platform/file_service.h"
#include "platform/text_console.h"
#include "support/memory_console.h"
#include "support/temp_dir.h"

namespace kavrin::make {
namespace {

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class FileSessionTest : public ::testing::Test {
 protected:
  Diagnostic at(const std::string& name, uint32_t line, uint32_t column, std::string text) {
    return Diagnostic{dir / name, line, column, std::move(text), {}};
  }
  // Runs the turn of the i-th file the diagnostics name, in a fresh editor.
  TurnEnd turn(size_t i) {
    setErrorTexts(diagnostics, 80);
    instance::EditorInstance editor;
    std::vector<uint8_t> records;
    return editAtErrors(con, editor, records, filesInOrder(diagnostics).at(i), diagnostics, notes);
  }
  // Notes what the screen shows when the engine next asks for a key.
  void look() {
    mem.then([this] {
      Seen s;
      s.message = trimmed(mem.screen().rowText(0));
      s.row25 = trimmed(mem.screen().rowText(24));
      s.col = mem.screen().cursorCol();
      s.row = mem.screen().cursorRow();
      seen.push_back(s);
    });
  }

  struct Seen {
    std::string message, row25;
    int col, row;  // 0-based screen cursor
  };
  kavrin::testing::TempDir dir;
  platform::MemoryConsole mem;
  platform::TextConsole con{mem};
  std::vector<Diagnostic> diagnostics;
  TurnNotes notes;
  std::vector<Seen> seen;
};

TEST_F(FileSessionTest, OpensAtTheFirstErrorAndStepsWithBuildWideNumbers) {
  dir.write("a.c", "int a;\n\tint b = y;\nint c\n");
  dir.write("b.c", "x\n");
  diagnostics = {at("a.c", 2, 14, "error: \u2018y\u2019 undeclared"),
                 at("b.c", 1, 1, "warning: elsewhere"),
                 at("a.c", 3, 6, "error: expected \u2018;\u2019")};
  look();
  mem.type("<Alt-X>");
  look();
  mem.type("<Alt-E>");
  look();
  mem.type("<F10>");
  EXPECT_EQ(turn(0), TurnEnd::kEdited);
  ASSERT_EQ(seen.size(), 3u);
  // Column 14 counts the TAB as running to column 9: the byte is the y.
  EXPECT_EQ(seen[0].message, "Error 1: error: 'y' undeclared");
  EXPECT_EQ(seen[0].row25,
            "KAVRIN-MAKE: Alt-X=Next  Alt-E=Prev  F10=Save+next  ^K^D=Quit  Alt-Q=Leave rest");
  EXPECT_EQ(seen[0].row, 2);
  EXPECT_EQ(seen[0].col, 13);
  EXPECT_EQ(seen[1].message, "Error 3: error: expected ';'");
  EXPECT_EQ(seen[1].row, 3);
  EXPECT_EQ(seen[1].col, 5);
  EXPECT_EQ(seen[2].message, "Error 1: error: 'y' undeclared");
  EXPECT_EQ(notes.line, "No Changes to \"" + dir / "a.c" + "\"");
}

TEST_F(FileSessionTest, ALongMessageIsCutToTheRow) {
  dir.write("a.c", "x\n");
  diagnostics = {at("a.c", 1, 1, "error: " + std::string(200, 'w'))};
  look();
  mem.type("<F10>");
  turn(0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, "Error 1: error: " + std::string(80 - 16, 'w'));
}

TEST_F(FileSessionTest, F10SavesAChangedFileWithoutAskingAndSaysSo) {
  dir.write("a.c", "int x = 1\n");
  diagnostics = {at("a.c", 1, 10, "error: expected ';'")};
  mem.type(";<F10>");
  EXPECT_EQ(turn(0), TurnEnd::kEdited);
  EXPECT_EQ(dir.read("a.c"), "int x = 1;\n");
  EXPECT_FALSE(dir.exists("a.c.BAK"));
  EXPECT_FALSE(dir.exists("a.BAK"));
  EXPECT_EQ(notes.line, "Edited file saved to \"" + dir / "a.c" + "\"");
}

// A CR LF source file is saved without an end-of-file byte it did not have
// (GCC would stop on it as a stray '\32'); one it had is kept.
TEST_F(FileSessionTest, ACrLfFileGetsNoEndOfFileByteItDidNotHave) {
  const struct {
    const char* keys;
    std::string before, after;
  } cases[] = {
      {";<F10>", "int x = 1\r\n", "int x = 1;\r\n"},
      {";^K^Dyn", "int x = 1\r\n", "int x = 1;\r\n"},
      {";<F10>", "int x = 1\r\n\x1A", "int x = 1;\r\n\x1A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    dir.write("a.c", c.before);
    diagnostics = {at("a.c", 1, 10, "error: expected ';'")};
    mem.type(c.keys);
    EXPECT_EQ(turn(0), TurnEnd::kEdited);
    EXPECT_EQ(dir.read("a.c"), c.after);
  }
}

// F10 does not save unasked a text that would load again cut short at a
// ^Z: the exit dialogue asks, as for a file changed on the disk.
TEST_F(FileSessionTest, F10AsksBeforeSavingATextThatWouldLoadAgainCutShort) {
  dir.write("a.c", "int x = 1\n");
  diagnostics = {at("a.c", 1, 10, "error: expected ';'")};
  mem.type(";^P^Z<F10>yyn");
  EXPECT_EQ(turn(0), TurnEnd::kEdited);
  EXPECT_EQ(dir.read("a.c"), "int x = 1;\x1A\n");
  EXPECT_EQ(mem.keysLeft(), 0u) << "each answer was asked for";
}

// A save that fails ends the program as kavrin's does: the text is rescued
// by the caller, and the second line says the file on disk is untouched.
TEST_F(FileSessionTest, F10ThatCannotSaveSaysThePreviousFileIsUnchanged) {
  dir.write("a.c", "int x = 1\n");
  diagnostics = {at("a.c", 1, 10, "error: expected ';'")};
  mem.type(";<F10>");
  kavrin::testing::FaultyFiles full;
  full.writeBudget = 0;
  platform::ScopedFileService use(full);
  try {
    turn(0);
    ADD_FAILURE() << "no FatalError";
  } catch (const frontend::FatalError& e) {
    EXPECT_STREQ(e.what(), "Error saving file.");
    EXPECT_EQ(e.note, "The previous version of the file is unchanged.");
  }
  EXPECT_EQ(dir.read("a.c"), "int x = 1\n");
}

// Alt-Q leaves the files to come: one question for a changed file, none for
// an unchanged one.
TEST_F(FileSessionTest, AltQAsksOnceForAChangedFileAndLeavesTheRest) {
  const struct {
    const char* keys;
    std::string after, note;
  } cases[] = {
      {";<Alt-Q>y", "int x = 1;\n", "Edited file saved to \""},
      {";<Alt-Q>n", "int x = 1\n", "Changes to \""},
      {"<Alt-Q>", "int x = 1\n", "No Changes to \""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    dir.write("a.c", "int x = 1\n");
    diagnostics = {at("a.c", 1, 10, "error: expected ';'")};
    notes.line.clear();
    mem.type(c.keys);
    EXPECT_EQ(turn(0), TurnEnd::kLeaveRest);
    EXPECT_EQ(dir.read("a.c"), c.after);
    EXPECT_EQ(notes.line.rfind(c.note, 0), 0u) << notes.line;
    EXPECT_FALSE(dir.exists("a.BAK"));
    EXPECT_EQ(mem.keysLeft(), 0u);
  }
}

TEST_F(FileSessionTest, QuitRunsTheExitDialogueWithoutTheSignOff) {
  dir.write("a.c", "int x = 1\n");
  diagnostics = {at("a.c", 1, 10, "error: expected ';'")};
  mem.type(";^K^Dyy");
  EXPECT_EQ(turn(0), TurnEnd::kEdited);
  EXPECT_EQ(dir.read("a.c"), "int x = 1;\n");
  EXPECT_EQ(dir.read("a.BAK"), "int x = 1\n");
  std::string all;
  for (int r = 0; r < 25; ++r) all += trimmed(mem.screen().rowText(r)) + "\n";
  EXPECT_NE(all.find("Edited file saved to \"" + dir / "a.c" + "\""), std::string::npos) << all;
  EXPECT_EQ(all.find(frontend::kSignOff), std::string::npos) << all;
}

TEST_F(FileSessionTest, AFileThatCannotBeLoadedIsNamedAndSkipped) {
  dir.write("big.c", std::string(70000, 'x'));
  diagnostics = {at("gone.c", 1, 1, "error: e"), at("big.c", 1, 1, "error: e")};
  EXPECT_EQ(turn(0), TurnEnd::kSkipped);
  EXPECT_EQ(turn(1), TurnEnd::kSkipped);
  EXPECT_EQ(notes.line.rfind("Skipped " + dir / "gone.c" + ": no such file; Skipped " +
                                 dir / "big.c" + ": too large to edit",
                             0),
            0u)
      << notes.line;
  EXPECT_EQ(mem.keysLeft(), 0u);
}

// The second file's editor shows nothing of the first: not its modes, its
// block, its find text, its errors or its changes.
TEST_F(FileSessionTest, TheNextFilesEditorCarriesNothingOver) {
  dir.write("a.c", "alpha beta\nalpha\n");
  dir.write("b.c", "gamma\ndelta\n");
  diagnostics = {at("a.c", 1, 7, "error: first"), at("b.c", 2, 3, "error: second"),
                 at("a.c", 2, 1, "error: third")};
  // In a.c: insert mode off, a block marked and shown, a find text given,
  // a change made, then F10.
  mem.type("^V^KB<Right>^KK<Left>Z^QFalpha<Enter><Enter>");
  look();
  mem.type("<F10>");
  turn(0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message.find("Insert"), std::string::npos) << "insert mode is off in a.c";
  seen.clear();
  EXPECT_EQ(dir.read("a.c"), "alpha Zeta\nalpha\n");
  // In b.c: the status row, the message, the cursor, then Alt-X past the
  // file's only error, and ^QF's prompt with its template.
  look();
  mem.type("<Esc>");  // an unbound key: the held message goes
  look();
  mem.type("<Alt-X>");
  look();
  mem.type("<Esc>^QF");
  look();
  mem.type("^U<Esc>^K^D");  // the prompt interrupted
  EXPECT_EQ(turn(1), TurnEnd::kEdited);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].message, "Error 2: error: second");
  EXPECT_EQ(seen[0].row, 2);
  EXPECT_EQ(seen[0].col, 2);
  EXPECT_EQ(seen[0].row25, "Edited file saved to \"" + dir / "a.c" + "\"");
  EXPECT_NE(seen[1].message.find("Insert"), std::string::npos) << seen[1].message;
  EXPECT_NE(seen[1].message.find("B.C"), std::string::npos) << seen[1].message;
  EXPECT_EQ(seen[2].message, "*** No Errors Found. Press <ESC>");
  EXPECT_EQ(seen[3].message.find("alpha"), std::string::npos) << seen[3].message;
  EXPECT_EQ(dir.read("b.c"), "gamma\ndelta\n");
}

}  // namespace
}  // namespace kavrin::make
