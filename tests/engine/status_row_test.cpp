/*
 * Draws the status row on an in-memory console and compares its characters, attributes and cursor
 * position with what the workspace state calls for. A test sets the window, mode flags, file name
 * and cursor, calls updateStatus, then reads the screen back. updateStatus keeps what it last drew
 * in statusValid, shownColumn and shownLineStart, so the result of a second call depends on the
 * first. Marks poked straight into screen cells between calls tell a cell written again from one
 * left alone. The last two tests call the number printing routines directly.
 */
#include "engine/screen/status_row.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_workspace.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/message_line.h"

namespace kavrin::engine::test {
namespace {

constexpr char S = static_cast<char>(kColour.statusAttr);

class StatusRowTest : public ConsoleWorkspace {
 protected:
  // A text of n lines "x" and the cursor on line `line` (from 1).
  void linesWithCursorOn(int n, int line) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "x\r\n";
    setText(text);
    w().lineStart = static_cast<TextPos>(kTextAreaStart + 3 * (line - 1));
  }
  void setName(const char* name) { std::strcpy(fileName, name); }
  std::string row0(int n = 80) const { return screenText(0, 0, n); }
};

TEST_F(StatusRowTest, FullRowWithEveryField) {
  w().params.modeFlags = mode::kInsert | mode::kAutoIndent | mode::kTabMode;
  setName("/home/user/work/notes.txt");
  w().cursorCol = 3;
  w().cursorRow = 4;
  // Filling the row first proves that the blanks between and after the fields are really written,
  // up to the last column.
  for (int c = 0; c < 80; ++c) poke(c, 0, '-');
  updateStatus(w());
  std::string expected = "      Line 1    Col 4   Insert Indent Tab NOTES.TXT";
  EXPECT_EQ(row0(), expected + std::string(80 - expected.size(), ' '));
  EXPECT_EQ(screenAttrs(0, 0, 80), std::string(80, S));
  EXPECT_TRUE(w().statusValid);
  // Columns are shown from 1, so cursorCol 3 is recorded as 4.
  EXPECT_EQ(w().shownColumn, 4);
  EXPECT_EQ(w().shownLineStart.value(), kTextAreaStart);
  EXPECT_EQ(cursorCol(), 3) << "the cursor goes back to the text";
  EXPECT_EQ(cursorRow(), 4);
}

// A control byte in a name shows as its glyph: a BEL rings nothing, a CR or
// a line feed moves nothing, and the fields after the name stay in place.
TEST_F(StatusRowTest, ControlBytesInTheNameShowAsGlyphs) {
  w().params.modeFlags = 0;
  setName("/tmp/be\al\r\n\b.txt");
  updateStatus(w());
  // The name field starts at column 42 even with the mode words blank. The eleven bytes of the
  // name must take eleven cells, 42 to 52.
  EXPECT_EQ(row0(53).substr(42), "BE\aL\r\n\b.TXT");
  EXPECT_EQ(console.bells(), 0);
  EXPECT_EQ(screenText(0, 1, 80), std::string(80, ' ')) << "nothing went to the next row";
}

TEST_F(StatusRowTest, FirstLineFirstColumnArePaddedToTheirFields) {
  w().params.modeFlags = 0;
  updateStatus(w());
  EXPECT_EQ(row0(24), "      Line 1    Col 1   ");
}

TEST_F(StatusRowTest, LargestNumbersFillTheirFieldsExactly) {
  w().params.modeFlags = 0;
  linesWithCursorOn(12345, 12345);
  // The column shown is scrollCol + cursorCol + 1: 70 + 49 + 1 = 120. The five digits of the line
  // number end right where "Col" begins, at column 16.
  w().scrollCol = 70;
  w().cursorCol = 49;
  w().cursorRow = 2;
  updateStatus(w());
  EXPECT_EQ(screenText(6, 0, 18), "Line 12345Col 120 ");
  EXPECT_EQ(cursorCol(), 49);
  EXPECT_EQ(cursorRow(), 2);
}

struct LayoutCase {
  uint8_t winRight;  // the window spans columns 0 to winRight, so winCols = winRight
  uint16_t flags;
  const char* name;
  std::string row;  // the row's characters up to the window's last column, trailing blanks dropped
};

// WithParamInterface adds only GetParam, so the fixture still has a single Test base and keeps the
// helpers of StatusRowTest.
class StatusLayoutTest : public StatusRowTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(StatusLayoutTest, FieldsShownForTheWindowWidth) {
  const LayoutCase& c = GetParam();
  setWindow(0, 0, c.winRight, 23);
  w().params.modeFlags = c.flags;
  setName(c.name);
  // Fence marks just right of the window and on the row below it. The right one needs a screen
  // column of its own, so winRight can be at most 78 on 80 columns.
  poke(c.winRight + 1, 0, '|');
  poke(0, 1, '|');
  updateStatus(w());
  // The expected row must not be longer than winRight + 1 characters, or the unsigned subtraction
  // wraps round.
  std::string expected = c.row + std::string(c.winRight + 1 - c.row.size(), ' ');
  EXPECT_EQ(row0(c.winRight + 2), expected + "|") << "nothing is drawn outside the window";
  EXPECT_EQ(screenText(0, 1, 2), "| ") << "nothing spills onto the first text row";
}

constexpr uint16_t kAll = mode::kInsert | mode::kAutoIndent | mode::kTabMode;

// The widths sit on either side of a field's limit. "Tab" covers columns 38 to 40, so it is
// missing with winRight 39 and present with 40. With winRight 59 the name has columns 42 to 59, 18
// cells, so a name of 26 letters loses its first 8 and starts at I.
INSTANTIATE_TEST_SUITE_P(
    Widths, StatusLayoutTest,
    ::testing::Values(
        LayoutCase{39, kAll, "/a/notes.txt", "      Line 1    Col 1   Insert Indent"},
        LayoutCase{40, kAll, "/a/notes.txt", "      Line 1    Col 1   Insert Indent Tab"},
        LayoutCase{54, kAll, "/a/notes.txt", "      Line 1    Col 1   Insert Indent Tab"},
        LayoutCase{55, kAll, "/a/notes.txt", "      Line 1    Col 1   Insert Indent Tab NOTES.TXT"},
        LayoutCase{35, kAll, "", "      Line 1    Col 1   Insert"},
        LayoutCase{78, kAll, "", "      Line 1    Col 1   Insert Indent Tab"},
        LayoutCase{78, mode::kInsert | mode::kTabMode, "plain.c",
                   "      Line 1    Col 1   Insert        Tab PLAIN.C"},
        LayoutCase{78, mode::kAutoIndent, "/x/y/", "      Line 1    Col 1          Indent"},
        // UTF-8 characters with a PC glyph show as it, other bytes as theirs
        LayoutCase{78, 0, "/x/caf\xC3\xA9-\xE9-\xE2\x82\xAC",
                   "      Line 1    Col 1" + std::string(21, ' ') + "CAF\x82-\xE9-\xE2\x82\xAC"},
        // a long name keeps its end: it loses its first characters
        LayoutCase{59, 0, "/x/abcdefghijklmnopqrstuvwxyz",
                   "      Line 1    Col 1" + std::string(21, ' ') + "IJKLMNOPQRSTUVWXYZ"},
        // narrower than the fields: each is cut at the window's edge
        LayoutCase{18, kAll, "/a/notes.txt", "      Line 1    Col"},
        LayoutCase{21, kAll, "/a/notes.txt", "      Line 1    Col 1"},
        LayoutCase{12, kAll, "/a/notes.txt", "      Line 1"}));

TEST_F(StatusRowTest, FieldsAreRelativeToTheOutputWindow) {
  setWindow(10, 2, 49, 20);
  w().params.modeFlags = mode::kInsert;
  updateStatus(w());
  EXPECT_EQ(screenText(10, 2, 30), "      Line 1    Col 1   Insert");
  EXPECT_EQ(screenAttrs(10, 2, 30), std::string(30, S));
}

TEST_F(StatusRowTest, OnlyAChangedFieldIsWrittenAgain) {
  linesWithCursorOn(20, 12);
  w().cursorCol = 5;
  updateStatus(w());
  EXPECT_EQ(screenText(11, 0, 12), "12   Col 6  ");

  // Column 11 holds the first digit of the line number. The mark survives the next update because
  // only the column field has changed.
  poke(11, 0, '#');
  w().cursorCol = 6;  // same line, another column
  updateStatus(w());
  EXPECT_EQ(screenText(11, 0, 12), "#2   Col 7  ");

  poke(20, 0, '#');
  w().lineStart = static_cast<TextPos>(kTextAreaStart + 3 * 2);  // line 3, same column
  updateStatus(w());
  EXPECT_EQ(screenText(11, 0, 12), "3    Col #  ") << "the shorter number blanks the old digits";

  poke(6, 0, '#');
  updateStatus(w());  // nothing changed: nothing is written
  EXPECT_EQ(screenText(6, 0, 17), "#ine 3    Col #  ");
}

TEST_F(StatusRowTest, AfterAMessageTheWholeRowComesBack) {
  linesWithCursorOn(5, 4);
  updateStatus(w());
  // Line and column are the same before and after the message, so comparing them alone would
  // redraw nothing. The message has to make the whole row stale.
  holdMessage(w(), {"Disk full"}, false);
  updateStatus(w());
  EXPECT_EQ(row0(30), "      Line 4    Col 1   Insert");
  EXPECT_EQ(screenAttrs(0, 0, 30), std::string(30, S));
}

TEST_F(StatusRowTest, NothingIsDrawnWhileAKeyWaits) {
  for (int c = 0; c < 80; ++c) poke(c, 0, '-');
  console.type("a");
  updateStatus(w());
  EXPECT_EQ(row0(), std::string(80, '-'));
  // The row stays marked as not drawn, so a later call can still draw it, and the waiting key is
  // not consumed.
  EXPECT_FALSE(w().statusValid);
  EXPECT_EQ(console.keysLeft(), 1u);

  console.clearScript();
  std::strcpy(reinterpret_cast<char*>(pendingKeys), "q");  // a queued key counts as well
  updateStatus(w());
  EXPECT_EQ(row0(), std::string(80, '-'));
  EXPECT_STREQ(reinterpret_cast<char*>(pendingKeys), "q");
}

// A keyboard hook, which hears every poll: from the keyFrom-th poll on a key
// is waiting.
int pollCalls = 0;
int keyFrom = 0;
// The first argument is the workspace's callerContext, which must point to the MemoryConsole, as
// the cast from void* checks nothing. Testing for equality types the key once, and pollCalls must
// be reset before each update that is measured.
void keyFromPoll(void* console, uint16_t, uint16_t) {
  if (++pollCalls == keyFrom) static_cast<platform::MemoryConsole*>(console)->type("a");
}

TEST_F(StatusRowTest, TheLineCountGivesWayToAKeyAndIsMadeAgainLater) {
  linesWithCursorOn(700, 601);
  w().cursorCol = 9;
  w().cursorRow = 7;
  w().params.keyboardHook = keyFromPoll;
  w().callerContext = &console;

  // Polls: 1 at the start, 2 before the count, 3 at line 256 of the count.
  for (int arrival : {2, 3}) {
    w().statusValid = false;
    console.clearScript();
    pollCalls = 0;
    keyFrom = arrival;
    updateStatus(w());
    EXPECT_EQ(screenText(6, 0, 18), "Line      Col 10  ") << "key at poll " << arrival;
    // Zero differs from the cursor line's start, which lies 1800 bytes into the text, so the next
    // update sees the number as missing.
    EXPECT_EQ(w().shownLineStart.value(), 0);
    EXPECT_EQ(cursorCol(), 9);
    EXPECT_EQ(cursorRow(), 7);
  }

  console.clearScript();
  pollCalls = 0;
  keyFrom = 1000;
  updateStatus(w());
  EXPECT_EQ(screenText(6, 0, 18), "Line 601  Col 10  ");
  EXPECT_EQ(w().shownLineStart, w().lineStart);
  EXPECT_EQ(pollCalls, 4) << "one look for a key every 256 lines of the count";
}

TEST_F(StatusRowTest, PrintNumberAndItsField) {
  placeCursor(w(), 0, 3);
  selectAttr(w(), kStatus);
  printNumber(w(), 0);
  putChar(w(), '|');
  printNumber(w(), 65535);
  putChar(w(), '|');
  printNumberField(w(), 7, 3);
  putChar(w(), '|');
  // The field width is a minimum: 7 is padded to three cells, while 1234 is written whole.
  printNumberField(w(), 1234, 3);
  putChar(w(), '|');
  EXPECT_EQ(screenText(0, 3, 18), "0|65535|7  |1234| ");
}

TEST_F(StatusRowTest, PrintNumberWritesNothingWhileOutputIsOff) {
  placeCursor(w(), 0, 3);
  w().screenOutput = false;
  printNumberField(w(), 42, 5);
  EXPECT_EQ(screenText(0, 3, 5), "     ");
  // With output off the cursor must not advance either, for the digits or for the padding.
  EXPECT_EQ(cursorCol(), 0);
}

}  // namespace
}  // namespace kavrin::engine::test
