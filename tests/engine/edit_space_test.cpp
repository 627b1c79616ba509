// Editing in a text that fills its workspace: a command that needs room is
// abandoned with "ERROR: Out of space" before it changes the text, and a line
// that has grown keeps its edits until it is short enough to be stored.
#include <gtest/gtest.h>

#include <string>

#include "key_script_probe.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using probe::Where;
using testing::EditorFixture;

constexpr uint16_t kWorkspace = 2048;

// "ab", "cd", then lines of x up to the last byte the text may take (the
// final CR LF added at run start included).
std::string fullText() {
  std::string text = "ab\r\ncd\r\n";
  size_t size = kWorkspace - kTextAreaStart - 2;
  while (text.size() + 102 <= size) text += std::string(100, 'x') + "\r\n";
  text += std::string(size - text.size(), 'y');
  return text;
}

struct Full : ::testing::Test {
  void SetUp() override {
    f.workspaceSize = kWorkspace;
    text = fullText();
    f.load(text);
  }
  // Queues an action that copies the message row.
  void captureMessageRow(std::string& out) {
    f.console.then([this, &out] { out = f.row(0); });
  }
  EditorFixture f;
  std::string text;
};

bool showsOutOfSpace(const std::string& row) {
  return row.find("ERROR: Out of space. Press <ESC>") != std::string::npos;
}

TEST_F(Full, AGrownLineCannotBeLeftButKeepsItsEdits) {
  std::string message;
  Where stuck, moved;
  f.console.type("^DX<Down>");
  captureMessageRow(message);
  f.console.type("<Esc>");
  probe::record(f, stuck);
  f.console.type("<BS><Down>");  // shorter again: now it can be stored
  probe::record(f, moved);
  f.run("");
  EXPECT_TRUE(showsOutOfSpace(message)) << message;
  EXPECT_EQ(stuck, (Where{0, 2, 1, 0}));
  EXPECT_EQ(moved, (Where{1, 1, 2, 0}));
  EXPECT_EQ(f.text(), text);
}

TEST_F(Full, EditsThatNeedRoomAreAbandonedBeforeTheTextChanges) {
  const char* commands[] = {"^D<Enter>", "^D^M", "^D^N", "<End>^D^D^T"};
  for (const char* keys : commands) {
    std::string message;
    Where at;
    f.console.type(keys);
    captureMessageRow(message);
    f.console.type("<Esc>");
    probe::record(f, at);
    f.console.type("<C-PgUp>");
    f.run("");
    EXPECT_TRUE(showsOutOfSpace(message)) << keys << ": " << message;
    EXPECT_EQ(at.line, 0) << keys;
    EXPECT_EQ(f.text(), text) << keys;
    EXPECT_TRUE(f.ed.IsModified()) << keys;
  }
}

// Joining needs no room: Backspace at column 0 and DeleteLine work in a full
// text and free space for a line break.
TEST_F(Full, JoiningAndDeletingNeedNoRoom) {
  f.run("<Down><BS><Enter>");
  EXPECT_EQ(f.text(), text);  // joined, then split again at the same place
  f.run("^Y<Enter>");         // the run resumes on "cd": deleted, then a line opened
  EXPECT_EQ(f.text().substr(0, 8), "ab\r\n\r\nxx");
}

// The space-filling Tab stores the grown line before it turns the screen
// off, so the message shows and the screen keeps working afterwards.
TEST_F(Full, TabWithAGrownLineLeavesTheScreenOn) {
  std::string message, row;
  f.console.type("<Down>X^I");
  captureMessageRow(message);
  f.console.type("<Esc>Y");
  f.console.then([this, &row] { row = f.rows(2, 2); });
  f.console.type("<BS><BS>");
  f.run("");
  EXPECT_TRUE(showsOutOfSpace(message)) << message;
  EXPECT_EQ(row, "XYcd");
  EXPECT_EQ(f.text(), text);
}

}  // namespace
}  // namespace kavrin::engine
