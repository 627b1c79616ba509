// The text store. Going to a text position (gotoTextPos) and the commands
// built on it: the cursor stands on the byte they name, also when loading
// splits that byte's line or a NUL from the text stands before it. Each case
// types "!" where the cursor ends, so the text shows where that was.
// Editing in a text that fills its workspace: a command that needs room is
// abandoned with "ERROR: Out of space" before it changes the text, and a line
// that has grown keeps its edits until it is short enough to be stored.
#include <gtest/gtest.h>

#include <string>

#include "key_script_probe.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using namespace std::string_literals;
using probe::Where;
using testing::EditorFixture;

std::string a(int n) {
  return std::string(static_cast<size_t>(n), 'a');
}

// "x", a line of 280 'a' + XYZ + 17 'a', "end": loading the long line splits
// it after its first 242 columns, so XYZ lands in the remainder.
const std::string kLong = "x\r\n" + a(280) + "XYZ" + a(17) + "\r\nend\r\n";
const std::string kLongSplit = "x\r\n" + a(242) + "\r\n" + a(38);
// A line of 245 'a' (it fits) below a block of ten digits; inserting the
// block at its end makes it over-long, and the copy lands in the remainder.
const std::string kBlockAbove = "0123456789\r\n" + a(245) + "\r\n";

struct Case {
  const char* name;
  std::string text;
  std::string keys;  // <Esc> confirms "Line too long - CR inserted"
  std::string want;
  int blockBegin = 0, blockEnd = 0, cursor = 0;  // the block is shown when it is not empty
  std::string blockFile;                         // the bytes of blk.txt, for ^K^R
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class CursorOnItsByte : public ::testing::TestWithParam<Case> {};

TEST_P(CursorOnItsByte, TypingLandsWhereTheCommandPutTheCursor) {
  const Case& c = GetParam();
  EditorFixture f;
  if (!c.blockFile.empty()) EditorFixture::writeFile(f.dir() / "blk.txt", c.blockFile);
  f.load(c.text);
  f.params().blockBegin = TextPos(c.blockBegin);
  f.params().blockEnd = TextPos(c.blockEnd);
  f.params().cursorOffset = static_cast<uint16_t>(c.cursor);
  if (c.blockEnd > c.blockBegin) f.params().modeFlags |= mode::kBlockShown;
  f.run(c.keys);
  EXPECT_EQ(f.text(), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, CursorOnItsByte,
    ::testing::Values(
        // Find stands just behind the occurrence, backwards on its first
        // character, in the part of the split line where it landed.
        Case{"FindIntoTheRemainderOfASplitLine", kLong, "^QFXYZ<Enter><Enter><Esc>!",
             kLongSplit + "XYZ!" + a(17) + "\r\nend\r\n"},
        Case{"FindBackwardsIntoTheRemainder", kLong, "^QC^QFXYZ<Enter>B<Enter><Esc>!",
             kLongSplit + "!XYZ" + a(17) + "\r\nend\r\n"},
        Case{"FindInTheFirstPartStaysThere", "x\r\n" + a(100) + "XYZ" + a(200) + "\r\n",
             "^QFXYZ<Enter><Enter><Esc>!",
             "x\r\n" + a(100) + "XYZ!" + a(139) + "\r\n" + a(61) + "\r\n"},
        // The remainder is over-long too and is split again.
        Case{"FindIntoALineSplitTwice", "x\r\n" + a(500) + "XYZ\r\n",
             "^QFXYZ<Enter><Enter><Esc><Esc>!",
             "x\r\n" + a(242) + "\r\n" + a(242) + "\r\n" + a(16) + "XYZ!\r\n"},
        // The run start goes to the cursor offset the caller gave.
        Case{"RunStartIntoTheRemainder", kLong, "<Esc>!",
             kLongSplit + "X!YZ" + a(17) + "\r\nend\r\n", 0, 0, 3 + 281},
        // A NUL from the text is a byte of its own before the occurrence,
        // and it stays when the edited line is stored.
        Case{"FindBehindANulFromTheText", "z\r\na\0bcd\r\n"s, "^QFc<Enter><Enter>!",
             "z\r\na\0bc!d\r\n"s},
        Case{"FindBackwardsOverANulFromTheText", "a\0bcd\r\nz\r\n"s, "^QFc<Enter>B<Enter>!",
             "a\0b!cd\r\nz\r\n"s, 0, 0, 7},
        Case{"FindBehindATabAndANul", "z\r\n\t\0c\r\n"s, "^QFc<Enter><Enter>!", "z\r\n\t\0c!\r\n"s},
        // The block commands stand on the first character of the copy, of
        // the read text and of the moved block, in the remainder.
        Case{"CopyBlockMakingTheLineOverLong", kBlockAbove, "^KC<Esc>!",
             "0123456789\r\n" + a(242) + "\r\naaa!0123456789\r\n", 0, 10, 12 + 245},
        Case{"MoveBlockMakingTheLineOverLong", kBlockAbove, "^KV<Esc>!",
             "\r\n" + a(242) + "\r\naaa!0123456789\r\n", 0, 10, 12 + 245},
        // Joining lines stands on the joined line's first byte.
        Case{"JoinWithBackspaceMakingTheLineOverLong", a(245) + "\r\nbcdefghij\r\n", "^H<Esc>!",
             a(242) + "\r\naaa!bcdefghij\r\n", 0, 0, 247},
        Case{"JoinWithDeleteWordMakingTheLineOverLong", a(245) + "\r\nbcdefghij\r\n", "^T<Esc>!",
             a(242) + "\r\naaa!bcdefghij\r\n", 0, 0, 245},
        Case{"ReadBlockMakingTheLineOverLong", a(245) + "\r\n", "^QD^KRblk.txt<Enter><Esc>!",
             a(242) + "\r\naaa!0123456789\r\n", 0, 0, 0, "0123456789"}));

// ---- A text that fills its workspace ----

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

// A line too long to split for lack of room is shown as its first columns,
// and a NUL from the text may stand in the last cursor column. The command
// loop steps the cursor off a NUL to the right, which there is impossible:
// it spun for ever once the cursor reached that column.
TEST(UnsplitLine, TheCursorRestsOnANulInTheLastColumn) {
  EditorFixture f;
  const std::string text = a(248) + "\0"s + "bcdefghijk";
  f.workspaceSize = static_cast<uint16_t>(kTextAreaStart + text.size() + 2);
  f.load(text);
  Where atEnd, back, again;
  f.console.type("<Esc><End>");  // past the "Line too long" message
  probe::record(f, atEnd);
  f.console.type("<Left>");
  probe::record(f, back);
  f.console.type("<Right>");
  probe::record(f, again);
  f.run("");
  EXPECT_EQ(atEnd.col, 248);
  EXPECT_EQ(back.col, 247);
  EXPECT_EQ(again.col, 248);
  EXPECT_EQ(f.text(), text);
}

}  // namespace
}  // namespace kavrin::engine
