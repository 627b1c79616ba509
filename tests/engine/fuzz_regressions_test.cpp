// Faults that the fuzz and soak runs found, each kept as the smallest case
// that shows it and named for the fault.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_fixture.h"

namespace kavrin::testing {
namespace {

using namespace std::string_literals;

// The attribute letters of the first `cols` cells of a screen row: B for the
// block attribute, . for any other.
std::string blockCells(EditorFixture& f, int row, int cols = 6) {
  std::string s;
  for (int c = 0; c < cols; ++c) s += f.cell(c, row).attr == f.ws().colours().blockAttr ? 'B' : '.';
  return s;
}

// A NUL read from the text takes a column like filler, and inserting a
// character reflows the line, which drops that NUL. The row must then show
// the line as it now is and the cursor stand just after the typed character
// (on the 'A' that followed the cursor), not one column further right over a
// row that still shows the dropped NUL.
TEST(FuzzRegressions, TypingOnALineWithANulFromTheTextRedrawsTheRowAndKeepsTheCursor) {
  EditorFixture f;
  f.load("\0A\r\n"s);
  std::string row;
  int col = -1;
  f.console.type("Y");
  f.console.then([&] {
    row = f.row(1).substr(0, 3);
    col = f.cursorCol();
  });
  f.run("");
  EXPECT_EQ(row, "YA ");
  EXPECT_EQ(col, 1);
  EXPECT_EQ(f.text(), "YA\r\n");
}

// The command loop steps the cursor off a NUL read from the text as off TAB
// filler, and DeleteCharLeft took that NUL for filler too: it went with the
// next step left, which found the line's start and joined the line above
// (or did nothing on the first line, leaving the row showing the NUL). The
// NUL is a character of its own and goes alone.
TEST(FuzzRegressions, DeleteCharLeftAfterANulFromTheTextDeletesOnlyTheNul) {
  struct Case {
    std::string text, rows, stored;
  } cases[] = {
      {"\0b"s, "b", "b"},
      {"x\r\n\0b"s, "x\nb", "x\r\nb"},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.load(c.text);
    std::string rows;
    int col = -1;
    if (c.text[0] == 'x') f.console.type("<Down>");
    f.console.type("^H");
    f.console.then([&] {
      rows = f.rows(1, c.text[0] == 'x' ? 2 : 1);
      col = f.cursorCol();
    });
    f.run("");
    EXPECT_EQ(rows, c.rows) << c.stored;
    EXPECT_EQ(col, 0) << c.stored;
    EXPECT_EQ(f.text(), c.stored);
  }
}

// A message longer than the message row (here one with the full path of a
// block file) wraps onto the first text row, and nothing redraws that row
// afterwards: the tail ("Press <ESC>") stays over the text.
TEST(FuzzRegressions, AMessageLongerThanTheRowLeavesNoTailOnTheFirstTextRow) {
  EditorFixture f;
  f.load("");
  std::string message, row1;
  f.console.type("^K^Ra-block-file-name-that-is-not-there.txt<Enter>");
  f.console.then([&] { message = f.row(0); });
  f.console.type("<Esc>");
  f.console.type("^U<Esc>");  // out of the prompt that comes back
  f.console.then([&] { row1 = f.rows(0, 1); });
  f.run("");
  EXPECT_NE(message.find("NOT-THERE"), std::string::npos) << message;
  EXPECT_EQ(row1.substr(row1.find('\n')), "\n");
}

// A bare LF ends a line for the cursor (and for the rows the refresh counts
// from topLine), but a row drawn from the text runs on through it to the
// next CR. With the cursor on "c" the rows are drawn from both rules: row 2
// showed "cJt" before the search, and after it row 3 stays blank although
// the line "t" belongs there (a full redraw puts it there).
TEST(FuzzRegressions, ABareLineFeedShowsTheSameRowsHoweverTheScreenWasDrawn) {
  EditorFixture f;
  f.load("\nc\nt");
  std::string rows;
  f.console.type("^Q^Fc<Enter><Enter>");
  f.console.then([&] { rows = f.rows(1, 3); });
  f.run("");
  EXPECT_EQ(rows, "\nc\nt");
}

// A line too long for the LineBuffer that cannot be split for lack of room
// is shown as its first 250 columns. LineEnd there put the cursor on
// position 249, past the 248 columns that every editing step assumes.
TEST(FuzzRegressions, LineEndOnAnOverLongLineThatCouldNotBeSplitStaysWithinTheLine) {
  EditorFixture f;
  f.workspaceSize = engine::kTextAreaStart + 262;  // the text fits, the split's CR LF does not
  f.load(std::string(260, 'a'));
  int cursor = -1;
  f.console.type("<Esc><End>");  // past the "Line too long" message
  f.console.then([&] { cursor = f.ws().cursorPtr; });
  f.run("");
  EXPECT_LE(cursor, engine::kLineUsable);
}

// The space-filling Tab loads and stores the lines from the one above down to
// the cursor line, and loading an over-long line above splits it: the cursor
// line then lies a line further down, but its row was put back as it was, so
// the view counted one line fewer above the cursor than the text holds.
TEST(FuzzRegressions, ATabThatSplitsAnOverLongLineAboveMovesTheCursorRowDown) {
  EditorFixture f;
  f.load("x\r\n" + std::string(300, 'a') + "\r\nb", 0);  // overwrite mode
  int row = -1, screenRow = -1;
  char line = 0;
  f.console.type("^Q^C^I<Esc>");  // to the last line; Tab; past "Line too long"
  f.console.then([&] {
    row = f.ws().cursorRow;
    screenRow = f.cursorRow();
    line = static_cast<char>(f.ws().lineBuffer[0]);
  });
  f.run("");
  EXPECT_EQ(line, 'b');
  EXPECT_EQ(row, 4);  // x, the two parts of the split line, b
  EXPECT_EQ(screenRow, 4);
}

// The word steps put the cursor after the last non-blank of a line, which on
// an over-long line that could not be split is position 249, past the 248
// columns of the cursor: WordRight at the last word of the line, and
// WordLeft from the next line's start.
TEST(FuzzRegressions, WordStepsOntoAnOverLongLineThatCouldNotBeSplitStayWithinTheLine) {
  struct Case {
    std::string text, keys;
  } cases[] = {
      {std::string(239, 'a') + " bcdefg  hij", "<Esc>^F^F"},
      {std::string(260, 'a') + "\r\nb", "<Esc><Down><Home>^A<Esc>"},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.workspaceSize = static_cast<uint16_t>(engine::kTextAreaStart + c.text.size() + 2);
    f.load(c.text);
    int cursor = -1;
    f.console.type(c.keys);
    f.console.then([&] { cursor = f.ws().cursorPtr; });
    f.run("");
    EXPECT_LE(cursor, engine::kLineUsable) << c.keys;
    EXPECT_GE(cursor, 0) << c.keys;
  }
}

// The cursor row drawn from the LineBuffer took the attribute of the blanks
// after the line from the cursor's column, so the same line showed its
// block's end at the cursor with the cursor there and up to the right edge
// with the cursor at the line's start. The row shows the line as it is
// stored: the typed blank goes, the block ends on the CR.
TEST(FuzzRegressions, TheBlankTailOfTheCursorRowDoesNotDependOnTheCursorColumn) {
  EditorFixture f;
  f.load(crlf("a\n"));
  std::string atEnd, atStart;
  f.console.type("<Down>^K^KL ");  // block from the text's start to the typed blank
  f.console.then([&] { atEnd = blockCells(f, 2); });
  f.console.type("<Home>");
  f.console.then([&] { atStart = blockCells(f, 2); });
  f.run("");
  EXPECT_EQ(atEnd, "B.....");
  EXPECT_EQ(atStart, "B.....");
}

// Typing past the end of the line turns the blanks before the cursor into
// content; inside a shown block they take the block's attribute. Only the
// cells from the cursor on were drawn, so the blank at column 0 kept the
// attribute of the row's tail.
TEST(FuzzRegressions, TypingPastTheLineEndDrawsTheBlanksBeforeItInTheBlock) {
  EditorFixture f;
  f.load("");
  std::string cells;
  f.console.type("<Right>^K^Kx");  // the block runs from column 0 to the cursor
  f.console.then([&] { cells = blockCells(f, 1); });
  f.run("");
  EXPECT_EQ(cells, "BB....");
}

// A block that ends on a line's LF holds the line's CR: the row drawn from
// the text is highlighted to the right edge. Loading the line took the mark
// for one before the line, and the cursor row showed no block at all.
TEST(FuzzRegressions, ABlockEndingOnTheLineFeedHighlightsTheCursorRowToTheEdge) {
  EditorFixture f;
  f.load(crlf("ab\ncd\n"), 0x11);  // insert mode, block shown
  f.params().blockBegin = engine::TextPos(0);
  f.params().blockEnd = engine::TextPos(3);
  std::string line1, line2;
  f.console.then([&] { line1 = blockCells(f, 1); });
  f.console.type("<Down>");
  f.console.then([&] { line2 = blockCells(f, 1); });
  f.run("");
  EXPECT_EQ(line1, "BBBBBB");
  EXPECT_EQ(line2, "BBBBBB");
}

// With the window scrolled sideways, a line shorter than the scroll was
// drawn from the text as a blank row in the normal attribute, while the same
// line drawn as the cursor row showed the block over its end to the right
// edge. Both now show the attribute of the line's end.
TEST(FuzzRegressions, ALineShorterThanTheSidewaysScrollShowsTheBlockOverItsEnd) {
  EditorFixture f;
  f.load(crlf("\n" + std::string(100, 'x') + "\n"), 0x11);  // insert mode, block shown
  f.params().blockBegin = engine::TextPos(0);
  f.params().blockEnd = engine::TextPos(3);  // the empty line's CR LF and the first x
  std::string scrolled, asCursorRow;
  f.console.type("<Down><End>");
  f.console.then([&] { scrolled = blockCells(f, 1); });
  f.console.type("<Up>");
  f.console.then([&] { asCursorRow = blockCells(f, 1); });
  f.run("");
  EXPECT_EQ(scrolled, "BBBBBB");
  EXPECT_EQ(asCursorRow, "BBBBBB");
}

// A one-line move loads the next line without drawing its row, which was
// drawn from the text. Where the two drawings differ the row stayed as the
// text showed it: a row over a bare LF ran on into the next line (and kept
// doing so after storing gave the LF its CR), a NUL showed as "@" where the
// buffer holds a blank, and a shown block's mark among blanks before the CR
// lit blanks that are the row's tail in the buffer.
TEST(FuzzRegressions, ALineLoadedByAOneLineMoveIsDrawnWhereItsTextRowDiffers) {
  struct Case {
    std::string text;
    uint16_t blockEnd;  // with the block from the text's start; 0: hidden
    std::string row, cells;
  } cases[] = {
      {"x\r\nab\ncd\r\n", 0, "ab", "......"},
      {"x\r\na\0b\r\n"s, 0, "a b", "......"},
      {"x\r\nab   \r\n", 6, "ab", "BB...."},  // the block ends on the second blank
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.load(c.text, c.blockEnd ? 0x11 : 1);
    f.params().blockBegin = engine::TextPos(0);
    f.params().blockEnd = engine::TextPos(c.blockEnd);
    std::string row, cells;
    f.console.then([] {});  // the window is drawn before the move
    f.console.type("<Down>");
    f.console.then([&] {
      row = f.rows(2, 2);
      cells = blockCells(f, 2);
    });
    f.run("");
    EXPECT_EQ(row, c.row) << c.text;
    EXPECT_EQ(cells, c.cells) << c.text;
  }
}

// An LF typed into the line (^P^J) becomes a line break when the line is
// stored: every line below moves down a row, but only the rows of a CR or a
// NUL were drawn again, so the rows below kept showing the lines one row too
// high.
TEST(FuzzRegressions, AnLfTypedIntoTheLineMovesTheRowsBelowWhenItIsStored) {
  EditorFixture f;
  f.load(crlf("a\nb\nc\n"));
  std::string rows;
  // The screen catches up after each key; the LF's line is stored again at
  // the end, which gives its LF a CR.
  for (const char* k : {"<End>", "^P^J", "<Down>", "<Up>", "<Down>"}) {
    f.console.type(k);
    f.console.then([] {});
  }
  f.console.then([&] { rows = f.rows(1, 4); });
  f.run("");
  EXPECT_EQ(rows, "a\n\nb\nc");
}

// Every edit of a line recomputes its TAB filler and moved a block mark that
// stood on a TAB past the TAB's filler: typing anywhere after it carried the
// block's end over the TAB (only the row from the cursor was drawn again).
TEST(FuzzRegressions, AnEditOfTheLineLeavesABlockMarkOnATabInPlace) {
  EditorFixture f;
  f.load("ab\tc");
  std::string cells;
  f.console.type("^K^B<Right><Right>^K^K<End>x");  // the block ends on the TAB
  f.console.type("^K^H^K^H");                      // hidden and shown: all drawn again
  f.console.then([&] { cells = blockCells(f, 1, 10); });
  f.run("");
  EXPECT_EQ(cells, "BB........");
  EXPECT_EQ(f.params().blockEnd.value(), 2);
}

// The status row counts the line number again only when the line start
// differs from the one it counted for. Joining two lines above and typing as
// many bytes there brings the cursor line back to the same start one line
// higher up, and the status row kept the old number.
TEST(FuzzRegressions, TheStatusRowCountsTheLineAgainAfterAChangeAboveIt) {
  EditorFixture f;
  f.load(crlf("a\nb\nc\nd\n"));
  std::string before, after;
  f.console.type("<Down><Down><Down>");
  f.console.then([&] { before = f.row(0); });
  f.console.type("<Up><Up><Home>^Hxy<Down><Down>");  // typed ahead: no status between
  f.console.then([&] { after = f.row(0); });
  f.run("");
  EXPECT_NE(before.find("Line 4 "), std::string::npos) << before;
  EXPECT_NE(after.find("Line 3 "), std::string::npos) << after;
  EXPECT_EQ(f.text(), "axyb\r\nc\r\nd\r\n");
}

// The space-filling Tab looks for the next word in the line above and then
// finds its own line again as the line after that one. When the line above
// was too long and loading it split it, that was the split-off rest: the
// cursor landed in the rest, above the window's top line.
TEST(FuzzRegressions, TheSpaceFillingTabUnderALineThatIsSplitStaysOnItsLine) {
  EditorFixture f;
  f.load(crlf("x\n" + std::string(260, 'a') + "\nb\n"));
  int offset = -1;
  // Esc: past "Line too long - CR inserted". The Tab then aligns with the
  // end of the line's first part.
  f.console.type("<PgDn><Up>^I<Esc>");
  f.console.then([&] { offset = f.cursorOffset(); });
  f.run("");
  const int b = 3 + 242 + 2 + 18 + 2;  // the line "b" after the split line
  EXPECT_EQ(offset, b + 242);
  EXPECT_EQ(f.text(), crlf("x\n" + std::string(242, 'a') + "\n" + std::string(18, 'a') + "\n" +
                           std::string(242, ' ') + "b\n"));
}

// Deleting a line moves the rows below it up a screen line, but the first
// row still to be redrawn stayed where it was: the stale row that moved up
// just above it was never drawn again. Here row 5 shows the CR typed into
// line 5 (as "M") until the refresh redraws it from the text, and the refresh
// is still pending when line 3 is deleted.
TEST(FuzzRegressions, DeletingALineKeepsThePendingRedrawOnTheRowsThatMovedUp) {
  EditorFixture f;
  f.load(crlf("l1\nl2\nl3\nl4\nl5\nl6\n"));
  std::string rows;
  f.console.type("<Down><Down><Down><Down><End>^P^M");
  f.console.then([] {});
  f.console.type("<Up><Up>^Y");  // typed ahead: no refresh before the delete
  f.console.then([&] { rows = f.rows(1, 6); });
  f.run("");
  EXPECT_EQ(rows, "l1\nl2\nl4\nl5\nl6\n");
}

// A line too long to split for lack of room is shown but never stored (the
// text holds it whole). A block mark set in it stayed at the line's start,
// where marks wait for the line to be stored, and the block vanished.
TEST(FuzzRegressions, ABlockMarkSetInALineThatCouldNotBeSplitLandsOnItsColumn) {
  EditorFixture f;
  f.workspaceSize = engine::kTextAreaStart + 262;  // the text fits, the split's CR LF does not
  f.load(std::string(260, 'a'));
  f.console.type("<Esc><Right><Right>^K^K");  // past the "Line too long" message
  f.run("");
  EXPECT_EQ(f.params().blockBegin.value(), 0);
  EXPECT_EQ(f.params().blockEnd.value(), 2);
}

// The space-filling Tab stores the line above on its way (and lines
// WordRight passes). Storing gave a bare LF its CR, so the row above, drawn
// from the text as "J" running on into the next line, was left as it was.
// With a blank before the bare LF, storing drops one byte and adds one: the
// text keeps its length, and that must not hide the change.
TEST(FuzzRegressions, TheSpaceFillingTabRedrawsTheLineAboveWhenStoringChangedIt) {
  for (std::string above : {"\n", " \n"}) {
    EditorFixture f;
    f.load("x\r\n" + above + "y\r\n");
    std::string rows;
    f.console.type("^Q^Fy<Enter><Enter>");  // to "y" without loading the line above
    f.console.then([] {});
    f.console.type("^I");
    f.console.then([&] { rows = f.rows(1, 3); });
    f.run("");
    EXPECT_EQ(rows, "x\n\ny") << above;
  }
}

}  // namespace
}  // namespace kavrin::testing
