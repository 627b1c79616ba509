/*
 * Drives TextConsole, which counts columns and rows from 1, and checks the result in the cells of
 * an in-memory screen, which counts from 0. The fixture's helpers do that conversion, so the tests
 * can use the same numbers as placeCursor. The last test uses a console with a second screen
 * instead, where output after leaveScreen becomes lines of text and the cells stay as they were.
 */
#include "platform/text_console.h"

#include <gtest/gtest.h>

#include "support/memory_console.h"
#include "support/screen_grid.h"

namespace kavrin::platform {
namespace {

class TextConsoleTest : public ::testing::Test {
 protected:
  std::string row(int r) const { return mem.screen().rowText(r - 1); }
  // The attribute letters of `n` cells of row `r` from column `col`: N for
  // the normal attribute 07, H for 1E, R for 70 (reversed), F for 0F, ? else.
  std::string attrs(int col, int r, int n) const {
    // First and last row are the same, so the result is a single row of n letters without a row
    // separator.
    return testing::attrRows(mem.screen(), r - 1, r - 1, kLegend, col - 1, n);
  }

  static inline const testing::AttrLegend kLegend{
      {{0x07, 'N'}, {0x1E, 'H'}, {0x70, 'R'}, {0x0F, 'F'}}, '?'};

  // Must stay declared before con: members are built in order of declaration, and con is
  // constructed from mem.
  MemoryConsole mem;
  TextConsole con{mem};
};

TEST_F(TextConsoleTest, WritesInCurrentAttributeAndAdvances) {
  con.placeCursor(3, 2);
  con.setAttr(0x1E);
  con.write("ab");
  EXPECT_EQ(row(2).substr(0, 6), "  ab  ");
  EXPECT_EQ(attrs(1, 2, 6), "NNHHNN");
  EXPECT_EQ(con.cursorCol(), 5);
  EXPECT_EQ(con.cursorRow(), 2);
}

TEST_F(TextConsoleTest, WritingPastColumn80ContinuesOnTheNextRow) {
  con.placeCursor(79, 3);
  con.write("xyz");
  // Offset 76 is column 77, so "xy" fills columns 79 and 80; "z" goes to column 1 of row 4 and
  // leaves the cursor in column 2.
  EXPECT_EQ(row(3).substr(76), "  xy");
  EXPECT_EQ(row(4).substr(0, 3), "z  ");
  EXPECT_EQ(con.cursorCol(), 2);
  EXPECT_EQ(con.cursorRow(), 4);
}

TEST_F(TextConsoleTest, LineEndOnTheLastRowScrollsTheWholeScreen) {
  con.placeCursor(1, 1);
  con.write("top");
  con.placeCursor(1, 25);
  con.write("bottom");
  // Set after the text is written, so an F in row 25 can only come from the blanks that the scroll
  // brings in.
  con.setAttr(0x0F);
  con.lineEnd();
  EXPECT_EQ(row(24).substr(0, 6), "bottom");
  EXPECT_EQ(row(1).substr(0, 3), "   ");
  EXPECT_EQ(row(25), std::string(80, ' '));
  EXPECT_EQ(attrs(1, 25, 80), std::string(80, 'F'))
      << "the new row is blank in the current attribute";
  EXPECT_EQ(con.cursorCol(), 1);
  EXPECT_EQ(con.cursorRow(), 25);
}

TEST_F(TextConsoleTest, LineEndAboveTheLastRowMovesDownWithoutScrolling) {
  con.placeCursor(40, 10);
  con.write("a");
  con.lineEnd();
  EXPECT_EQ(con.cursorCol(), 1);
  EXPECT_EQ(con.cursorRow(), 11);
  EXPECT_EQ(row(10).substr(38, 3), " a ");
}

TEST_F(TextConsoleTest, ClearToEndOfLineBlanksInCurrentAttributeAndKeepsTheCursor) {
  con.placeCursor(1, 5);
  con.write("keep this text");
  con.placeCursor(6, 5);
  con.setAttr(0x70);
  con.clearToEndOfLine();
  // Column 6 is offset 5: the five cells of "keep " stay and the other 75 of the 80 are blanked,
  // the cursor's own cell included.
  EXPECT_EQ(row(5), "keep " + std::string(75, ' '));
  EXPECT_EQ(attrs(1, 5, 80), std::string(5, 'N') + std::string(75, 'R'));
  EXPECT_EQ(con.cursorCol(), 6);
  EXPECT_EQ(con.cursorRow(), 5);
}

// A BEL written as a character sounds; one inside a text (a file name) is
// shown as its glyph and rings nothing.
TEST_F(TextConsoleTest, BellCharacterSoundsAndABellInATextIsShown) {
  con.placeCursor(1, 1);
  con.writeChar('a');
  con.writeChar(7);
  // The literal is split because a hex escape takes every hex digit that follows: "\x07c" in one
  // piece would be the single byte 7C.
  con.write(
      "b\x07"
      "c");
  EXPECT_EQ(mem.bells(), 1);
  EXPECT_EQ(row(1).substr(0, 4),
            "ab\x07"
            "c");
}

TEST_F(TextConsoleTest, ArrowBytesAndOtherControlsAreStoredAsGlyphs) {
  con.placeCursor(1, 1);
  // CR and LF are in the list too: through write they take a cell each and do not move the cursor
  // to another row, which lineEnd is for.
  con.write("\x18\x19\x1A\x1B\x0D\x0A");
  EXPECT_EQ(row(1).substr(0, 6), "\x18\x19\x1A\x1B\x0D\x0A");
  EXPECT_EQ(con.cursorRow(), 1);
}

TEST_F(TextConsoleTest, HighSetsTheIntensityBitOfTheCurrentAttribute) {
  con.setAttr(0x70);
  con.selectHigh();
  // 70 with bit 08 set is 78. selectNormal then goes to 07 and not back to 70, so it also drops
  // the reversed colours.
  EXPECT_EQ(con.attr(), 0x78);
  con.selectNormal();
  EXPECT_EQ(con.attr(), 0x07);
  con.selectHigh();
  EXPECT_EQ(con.attr(), 0x0F);
}

TEST_F(TextConsoleTest, ExtendedKeyReadsAsZeroThenItsScanCode) {
  mem.type("a<Up>^K<Break>");
  EXPECT_EQ(con.readKey(), 'a');
  EXPECT_EQ(con.readKey(), 0);
  EXPECT_TRUE(con.keyPressed()) << "the scan code is still to come";
  EXPECT_EQ(con.readKey(), 0x48);
  EXPECT_EQ(con.readKey(), 0x0B);
  EXPECT_EQ(con.readKey(), 3) << "Ctrl-Break reads as ^C";
  EXPECT_FALSE(con.keyPressed());
}

// A console whose terminal has a second screen: once left, the text console
// writes plain lines to it.
class TwoScreenConsole : public MemoryConsole {
 public:
  // Returning true tells the text console that the switch took place; the count shows whether a
  // second leaveScreen asks again.
  bool leaveFullScreen() override {
    ++leaves;
    return true;
  }
  void writeLineText(std::string_view text) override { lines += text; }
  // Goes into the same string as the text, so the test also sees where the bell falls among the
  // characters.
  void bell() override { lines += "<bell>"; }
  int leaves = 0;
  std::string lines;
};

TEST(TextConsolePlainLines, GoOutAsUtf8LinesAndTheScreenIsLeftAlone) {
  TwoScreenConsole two;
  TextConsole con(two);
  con.placeCursor(1, 25);
  con.write("on the PC screen");
  con.leaveScreen();
  con.leaveScreen();
  EXPECT_EQ(two.leaves, 1) << "left once";
  // Neither this move nor the clearing leaves a trace: the expected lines begin with the dashes.
  con.placeCursor(1, 25);
  con.clearToEndOfLine();
  con.writeLine("-----");
  // A name with an escape byte shows its glyph; it cannot steer the terminal.
  con.write("\"a\x1b[2Jb\x82\"");
  // Nine characters were written from column 1: two quotes, a, the escape glyph, [, 2, J, b and
  // the accented e. The column counts characters, not the longer UTF-8 bytes sent out.
  EXPECT_EQ(con.cursorCol(), 10);
  con.writeChar(7);
  con.writeChar('Y');
  con.lineEnd();
  EXPECT_EQ(con.cursorCol(), 1);
  EXPECT_EQ(two.lines, "-----\r\n\"a\u2190[2Jb\u00e9\"<bell>Y\r\n");
  EXPECT_EQ(two.screen().rowText(24).substr(0, 16), "on the PC screen") << "left as it was";
}

}  // namespace
}  // namespace kavrin::platform
