// Faults that the fuzz and soak runs found, each kept as the smallest case
// that shows it and named for the fault: a start text, the keys typed, and
// the screen rows (with the cursor mark), the block's cells and the stored
// bytes that must follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "support/editor_fixture.h"
#include "support/screen_grid.h"

namespace kavrin::testing {
namespace {

using namespace std::string_literals;

// A row of n copies of c, for rows of long lines scrolled sideways.
std::string repeat(int n, char c) {
  return std::string(static_cast<size_t>(n), c);
}

// One fault. The keys are typed in groups, and the screen catches up after
// each group (keys within a group are typed ahead). The screen is compared
// from the first text row on, as many rows as `screen` has; `blocks` gives
// the attribute letters of the same rows (B: the block attribute, .: any
// other) for as many cells as each of its rows has, or is empty when the
// attributes do not matter. Rows of long lines show the window scrolled
// sideways so that the cursor's column is in view.
struct Regression {
  const char* fault;
  std::string text;
  uint16_t modeFlags = 1;                 // 1: insert mode; 0x11: with the block shown
  uint16_t workspaceSize = 0;             // 0: the fixture's; else room for the text alone
  uint16_t blockBegin = 0, blockEnd = 0;  // set before the run when blockEnd is not 0
  std::vector<std::string> keys;
  std::string screen;
  std::string blocks = "";
  std::string stored;
};

std::ostream& operator<<(std::ostream& out, const Regression& r) {
  return out << r.fault;
}

const Regression kRegressions[] = {
    // A NUL read from the text takes a column like filler, and inserting a
    // character reflows the line. The reflow dropped that NUL, and the cursor
    // stood one column too far right over a row that still showed it. The
    // NUL now stays, the cursor steps past it, and the character goes after.
    {.fault = "typing on a line with a NUL from the text",
     .text = "\0A\r\n"s,
     .keys = {"Y"},
     .screen = " Y|A",
     .stored = "\0YA\r\n"s},
    // The command loop steps the cursor off a NUL read from the text as off
    // TAB filler, and DeleteCharLeft took that NUL for filler too: it went
    // with the next step left, which found the line's start and joined the
    // line above (or did nothing on the first line, leaving the NUL shown).
    {.fault = "DeleteCharLeft after a NUL on the first line",
     .text = "\0b"s,
     .keys = {"^H"},
     .screen = "|b",
     .stored = "b"},
    {.fault = "DeleteCharLeft after a NUL on a later line",
     .text = "x\r\n\0b"s,
     .keys = {"<Down>^H"},
     .screen = "x\n|b",
     .stored = "x\r\nb"},
    // A bare LF ends a line for the cursor (and for the rows the refresh
    // counts from topLine), but a row drawn from the text runs on through it
    // to the next CR. After the search row 3 stayed blank although the line
    // "t" belongs there.
    {.fault = "a bare LF shows other rows after a search than after a full redraw",
     .text = "\nc\nt",
     .keys = {"^Q^Fc<Enter><Enter>"},
     .screen = "\nc|\nt",
     .stored = "\r\nc\r\nt"},
    // A line too long for the LineBuffer that cannot be split for lack of
    // room is shown as its first 250 columns. LineEnd there put the cursor on
    // position 249, past the 248 columns that every editing step assumes.
    {.fault = "LineEnd on an over-long line that could not be split",
     .text = std::string(260, 'a'),
     .workspaceSize = engine::kTextAreaStart + 262,
     .keys = {"<Esc><End>"},  // past the "Line too long" message
     .screen = repeat(78, 'a') + "|a",
     .stored = std::string(260, 'a')},
    // The word steps put the cursor after the last non-blank of a line, which
    // on an over-long line that could not be split is position 249: WordRight
    // at the last word of the line, and WordLeft from the next line's start.
    {.fault = "WordRight onto the end of an over-long line that could not be split",
     .text = std::string(239, 'a') + " bcdefg  hij",
     .workspaceSize = engine::kTextAreaStart + 239 + 12 + 2,
     .keys = {"<Esc>^F^F"},
     .screen = repeat(69, 'a') + " bcdefg  |h",
     .stored = std::string(239, 'a') + " bcdefg  hij"},
    {.fault = "WordLeft onto the end of an over-long line that could not be split",
     .text = std::string(260, 'a') + "\r\nb",
     .workspaceSize = engine::kTextAreaStart + 263 + 2,
     .keys = {"<Esc><Down><Home>^A<Esc>"},
     .screen = repeat(78, 'a') + "|a\n",
     .stored = std::string(260, 'a') + "\r\nb"},
    // A line too long to split for lack of room is shown but never stored.
    // A block mark set in it stayed at the line's start, where marks wait for
    // the line to be stored, and the block vanished.
    {.fault = "a block mark set in a line that could not be split",
     .text = std::string(260, 'a'),
     .workspaceSize = engine::kTextAreaStart + 262,
     .keys = {"<Esc><Right><Right>^K^K"},  // past the "Line too long" message
     .screen = "aa|" + repeat(77, 'a'),
     .blocks = "BB....",
     .stored = std::string(260, 'a')},
    // The space-filling Tab loads and stores the lines from the one above
    // down to the cursor line, and loading an over-long line above splits
    // it: the cursor line then lies a line further down, but its row was put
    // back as it was, so the view counted one line fewer above the cursor.
    {.fault = "a Tab that splits an over-long line above (overwrite mode)",
     .text = "x\r\n" + std::string(300, 'a') + "\r\nb",
     .modeFlags = 0,
     .keys = {"^Q^C^I<Esc>"},  // to the last line; Tab; past "Line too long"
     .screen = "\n" + repeat(78, 'a') + "\n\n" + repeat(78, ' ') + "|\n",
     .stored = "x\r\n" + repeat(242, 'a') + "\r\n" + repeat(58, 'a') + "\r\nb"},
    // The space-filling Tab looks for the next word in the line above and
    // then finds its own line again as the line after that one. When loading
    // the line above split it, that was the split-off rest: the cursor landed
    // in the rest, above the window's top line. The Tab aligns with the end
    // of the line's first part.
    {.fault = "the space-filling Tab under a line that is split",
     .text = crlf("x\n" + std::string(260, 'a') + "\nb\n"),
     .keys = {"<PgDn><Up>^I<Esc>"},  // Esc: past "Line too long - CR inserted"
     .screen = repeat(78, ' ') + "|b\n\n\n",
     .stored = crlf("x\n" + std::string(242, 'a') + "\n" + std::string(18, 'a') + "\n" +
                    std::string(242, ' ') + "b\n")},
    // The cursor row drawn from the LineBuffer took the attribute of the
    // blanks after the line from the cursor's column, so the same line showed
    // its block's end at the cursor with the cursor there and up to the right
    // edge with the cursor at the line's start. The typed blank goes when the
    // line is stored, and the block ends on the CR.
    {.fault = "the blank tail of the cursor row, cursor at the end",
     .text = crlf("a\n"),
     .keys = {"<Down>^K^KL "},  // block from the text's start to the typed blank
     .screen = "a\nL |",
     .blocks = "BBBBBB\nB.....",
     .stored = "a\r\nL"},
    {.fault = "the blank tail of the cursor row, cursor at the start",
     .text = crlf("a\n"),
     .keys = {"<Down>^K^KL ", "<Home>"},
     .screen = "a\n|L",
     .blocks = "BBBBBB\nB.....",
     .stored = "a\r\nL"},
    // Typing past the end of the line turns the blanks before the cursor into
    // content; inside a shown block they take the block's attribute. Only the
    // cells from the cursor on were drawn, so the blank at column 0 kept the
    // attribute of the row's tail.
    {.fault = "typing past the line end inside a block",
     .text = "",
     .keys = {"<Right>^K^Kx"},  // the block runs from column 0 to the cursor
     .screen = " x|",
     .blocks = "BB....",
     .stored = " x"},
    // A block that ends on a line's LF holds the line's CR: the row drawn
    // from the text is highlighted to the right edge. Loading the line took
    // the mark for one before the line, and the cursor row showed no block.
    {.fault = "a block ending on the LF, row drawn from the text",
     .text = crlf("ab\ncd\n"),
     .modeFlags = 0x11,
     .blockBegin = 0,
     .blockEnd = 3,
     .keys = {"<Down>"},
     .screen = "ab\n|cd",
     .blocks = "BBBBBB",
     .stored = crlf("ab\ncd\n")},
    {.fault = "a block ending on the LF, the cursor row",
     .text = crlf("ab\ncd\n"),
     .modeFlags = 0x11,
     .blockBegin = 0,
     .blockEnd = 3,
     .keys = {""},
     .screen = "|ab\ncd",
     .blocks = "BBBBBB",
     .stored = crlf("ab\ncd\n")},
    // With the window scrolled sideways, a line shorter than the scroll was
    // drawn from the text as a blank row in the normal attribute, while the
    // same line drawn as the cursor row showed the block over its end to the
    // right edge. Both show the attribute of the line's end.
    {.fault = "a line shorter than the sideways scroll, drawn from the text",
     .text = crlf("\n" + std::string(100, 'x') + "\n"),
     .modeFlags = 0x11,
     .blockEnd = 3,  // the empty line's CR LF and the first x
     .keys = {"<Down><End>"},
     .screen = "\n" + repeat(78, 'x') + "|",
     .blocks = "BBBBBB",
     .stored = crlf("\n" + std::string(100, 'x') + "\n")},
    {.fault = "a line shorter than the sideways scroll, the cursor row",
     .text = crlf("\n" + std::string(100, 'x') + "\n"),
     .modeFlags = 0x11,
     .blockEnd = 3,
     .keys = {"<Down><End>", "<Up>"},
     .screen = repeat(78, ' ') + "|\n" + repeat(78, 'x'),
     .blocks = "BBBBBB",
     .stored = crlf("\n" + std::string(100, 'x') + "\n")},
    // A one-line move loads the next line without drawing its row, which was
    // drawn from the text. Where the two drawings differ the row stayed as
    // the text showed it.
    {.fault = "a one-line move onto a row that ran on over a bare LF",
     .text = "x\r\nab\ncd\r\n",
     .keys = {"", "<Down>"},
     .screen = "x\n|ab",
     .blocks = "......\n......",
     .stored = "x\r\nab\ncd\r\n"},
    {.fault = "a one-line move onto a row that showed a NUL where the buffer holds a blank",
     .text = "x\r\na\0b\r\n"s,
     .keys = {"", "<Down>"},
     .screen = "x\n|a b",
     .blocks = "......\n......",
     .stored = "x\r\na\0b\r\n"s},
    {.fault = "a one-line move onto a row whose block mark stood among the blanks of the tail",
     .text = "x\r\nab   \r\n",
     .modeFlags = 0x11,
     .blockEnd = 6,  // on the second blank
     .keys = {"", "<Down>"},
     .screen = "x\n|ab",
     .blocks = "BBBBBB\nBB....",
     .stored = "x\r\nab   \r\n"},
    // An LF typed into the line (^P^J) becomes a line break when the line is
    // stored: every line below moves down a row, but only the rows of a CR or
    // a NUL were drawn again, so the rows below stayed one row too high. The
    // LF's line keeps its bare LF: the cursor only rests on it afterwards, and
    // its row runs on over the LF ("J") as every row from the text does.
    {.fault = "an LF typed into the line moves the rows below when it is stored",
     .text = crlf("a\nb\nc\n"),
     .keys = {"<End>", "^P^J", "<Down>", "<Up>", "<Down>"},
     .screen = "aJ\n  |\nb\nc",
     .stored = "a\n\r\nb\r\nc\r\n"},
    // Every edit of a line recomputes its TAB filler and moved a block mark
    // that stood on a TAB past the TAB's filler: typing anywhere after it
    // carried the block's end over the TAB (only the row from the cursor was
    // drawn again; hiding and showing the block draws them all).
    {.fault = "an edit of the line moves a block mark on a TAB",
     .text = "ab\tc",
     .keys = {"^K^B<Right><Right>^K^K<End>x^K^H^K^H"},  // the block ends on the TAB
     .screen = "ab      cx|",
     .blocks = "BB........",
     .stored = "ab\tcx"},
    // Deleting a line moves the rows below it up a screen line, but the first
    // row still to be redrawn stayed where it was: the stale row that moved up
    // just above it was never drawn again. Row 5 shows the CR typed into line
    // 5 (as "M") until the refresh redraws it from the text, and the refresh
    // is still pending when line 3 is deleted.
    {.fault = "deleting a line while a redraw is pending below it",
     .text = crlf("l1\nl2\nl3\nl4\nl5\nl6\n"),
     .keys = {"<Down><Down><Down><Down><End>^P^M", "<Up><Up>^Y"},  // typed ahead
     .screen = "l1\nl2\n|l4\nl5\nl6\n",
     .stored = "l1\r\nl2\r\nl4\r\nl5\r\r\nl6\r\n"},
    // The space-filling Tab reads the line above on its way. Storing it gave
    // a bare LF its CR, so the row above, drawn from the text as "J" running
    // on into the next line, was left as it was. With a blank before the bare
    // LF, storing dropped one byte and added one: the text kept its length,
    // which hid the change. The line above is now only read, never stored:
    // its bytes and its row stay as they are.
    {.fault = "the space-filling Tab stores a bare LF above",
     .text = "x\r\n\ny\r\n",
     .keys = {"^Q^Fy<Enter><Enter>", "^I"},  // to "y" without loading the line above
     .screen = "x\nJy\n|y",
     .stored = "x\r\n\ny\r\n"},
    {.fault = "the space-filling Tab stores a blank and a bare LF above",
     .text = "x\r\n \ny\r\n",
     .keys = {"^Q^Fy<Enter><Enter>", "^I"},
     .screen = "x\n Jy\n|y",
     .stored = "x\r\n \ny\r\n"},
    // The replace question refreshes the window after the occurrence's line
    // was loaded and stored again, and the refresh left out the cursor row:
    // that row still showed the line as the LineBuffer draws it, a NUL from
    // the text as a blank, when the cursor went back to the line it started
    // on.
    {.fault = "a line stored before the replace question keeps the row it showed",
     .text = "ab\0ab\r\nab\r\n"s,
     .keys = {"^Q^Aab<Enter><Enter>g<Enter>", "y", "n", "n"},
     .screen = "@ab\nab|",
     .stored = "\0ab\r\nab\r\n"s},
    // DeleteWord beyond the end of the line joins the next line at the
    // line's LF, which it looked for from the line's start: an LF typed into
    // the line (^P^J) was taken for it, and the CR LF "before" it, on the
    // first line the byte before the text, was removed. The block marks and
    // the place markers were moved before the text.
    {.fault = "DeleteWord after an LF typed into the first line",
     .text = "",
     .keys = {"^P^J^T"},
     .screen = " |\n",
     .stored = "\n"},
    {.fault = "DeleteWord after an LF typed into a later line",
     .text = "a\r\nb\r\nc",
     .keys = {"<Down><End>^P^J^T"},
     .screen = "a\nbJc\n|c",
     .stored = "a\r\nb\nc"},
    // A line ended by a bare LF has no CR to take the 250th column, so one
    // of 249 columns was loaded whole: a join at a far cursor column made
    // one, the cursor reached column 248 and the line was saved with 249.
    {.fault = "a join makes a line of 249 columns ended by a bare LF",
     .text = "a\r\n" + std::string(245, 'b') + "\nc",
     .keys = {"<End><Right><Right><Right>^T", "<Esc>"},  // past "Line too long - CR inserted"
     .screen = "a   |" + repeat(75, 'b') + "\n" + repeat(7, 'b') + "Jc",
     .stored = "a   " + std::string(238, 'b') + "\r\n" + std::string(7, 'b') + "\nc"},
};

class FuzzRegressions : public ::testing::TestWithParam<Regression> {};

TEST_P(FuzzRegressions, ScreenAndStoredBytes) {
  const Regression& r = GetParam();
  EditorFixture f;
  if (r.workspaceSize) f.workspaceSize = r.workspaceSize;
  f.load(r.text, r.modeFlags);
  if (r.blockEnd) {
    f.params().blockBegin = engine::TextPos(r.blockBegin);
    f.params().blockEnd = engine::TextPos(r.blockEnd);
  }
  const int rows = static_cast<int>(std::count(r.screen.begin(), r.screen.end(), '\n')) + 1;
  const AttrLegend legend{{{f.ws().colours().blockAttr, 'B'}}};
  std::string screen, blocks;
  for (const std::string& k : r.keys) {
    f.console.type(k);
    f.console.then([] {});
  }
  f.console.then([&] {
    screen = f.grid(1, rows);
    if (!r.blocks.empty()) blocks = attrRowsLike(f.console.screen(), 1, r.blocks, legend);
  });
  f.run("");
  EXPECT_EQ(screen, r.screen);
  if (!r.blocks.empty()) {
    EXPECT_EQ(blocks, r.blocks);
  }
  EXPECT_EQ(f.text(), r.stored);
}

// The fault's words as one test name: "a bare LF shows..." gives ABareLFShows...
std::string testName(const ::testing::TestParamInfo<Regression>& info) {
  std::string name;
  bool wordStart = true;
  for (const char* p = info.param.fault; *p; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p))) {
      name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, FuzzRegressions, ::testing::ValuesIn(kRegressions), testName);

// A message longer than the message row (here one with the full path of a
// block file) wraps onto the first text row, and nothing redraws that row
// afterwards: the tail ("Press <ESC>") stays over the text.
TEST(FuzzRegressionsOwnChecks, AMessageLongerThanTheRowLeavesNoTailOnTheFirstTextRow) {
  EditorFixture f;
  f.load("");
  std::string message, row1;
  f.console.type("^K^Ra-block-file-name-that-is-not-there.txt<Enter>");
  f.console.then([&] { message = f.row(0); });
  f.console.type("<Esc>");
  f.console.type("^U<Esc>");  // out of the prompt that comes back
  f.console.then([&] { row1 = f.grid(1, 1); });
  f.run("");
  EXPECT_NE(message.find("NOT-THERE"), std::string::npos) << message;
  EXPECT_EQ(row1, "|");
}

// The status row counts the line number again only when the line start
// differs from the one it counted for. Joining two lines above and typing as
// many bytes there brings the cursor line back to the same start one line
// higher up, and the status row kept the old number.
TEST(FuzzRegressionsOwnChecks, TheStatusRowCountsTheLineAgainAfterAChangeAboveIt) {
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

}  // namespace
}  // namespace kavrin::testing
