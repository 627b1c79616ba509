// Copying, moving and deleting the marked block: the text, the marks, the
// cursor, the place markers and the window afterwards.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/text_store.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

// Marks [begin, end) as the block (shown unless `shown` is false) and puts
// the cursor at offset `cursor` for the next run, as a caller can.
void mark(EditorFixture& f, int begin, int end, int cursor, bool shown = true) {
  f.params().blockBegin = TextPos(begin);
  f.params().blockEnd = TextPos(end);
  f.params().cursorOffset = static_cast<uint16_t>(cursor);
  // When shown is false the flag is left as it is rather than cleared, so a test of a hidden block
  // relies on the flag being off already after the load.
  if (shown) f.params().modeFlags |= mode::kBlockShown;
}

TEST(BlockOps, MarkingWithKeysThenCopyingAtTheBlocksFirstCharacterDoublesIt) {
  EditorFixture f;
  f.load(crlf("one two\nthree\n"));
  // Four steps right put the begin mark on offset 4, the t of "two", and three more put the end
  // mark on the CR at 7. Three steps left return to 4, so the copy is made exactly at the block's
  // begin, which counts as outside the block.
  f.run("<Right><Right><Right><Right>^KB<Right><Right><Right>^KK<Left><Left><Left>^KC");
  EXPECT_EQ(f.text(), crlf("one twotwo\nthree\n"));
  EXPECT_EQ(f.params().blockBegin.value(), 4) << "the marks cover the first of the two copies";
  EXPECT_EQ(f.params().blockEnd.value(), 7);
  EXPECT_EQ(f.params().cursorOffset, 4);
  EXPECT_TRUE(f.params().modeFlags & mode::kBlockShown);
  EXPECT_TRUE(f.ed.IsModified());
}

// One run of CopyAndMove: the block [begin, end) and the cursor are set first, then the keys are
// typed. Positions are offsets from the text start, with CR and LF counting one each; the want
// fields hold the state after the run.
struct Case {
  const char* name;
  std::string text;
  int begin, end, cursor;
  std::string keys;
  std::string want;
  int wantBegin, wantEnd, wantCursor;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class CopyAndMove : public ::testing::TestWithParam<Case> {};

TEST_P(CopyAndMove, TextMarksAndCursorAfterwards) {
  const Case& c = GetParam();
  EditorFixture f;
  f.load(c.text);
  mark(f, c.begin, c.end, c.cursor);
  f.run(c.keys);
  EXPECT_EQ(f.text(), c.want);
  EXPECT_EQ(f.params().blockBegin.value(), c.wantBegin);
  EXPECT_EQ(f.params().blockEnd.value(), c.wantEnd);
  EXPECT_EQ(f.params().cursorOffset, c.wantCursor);
  EXPECT_TRUE(f.params().modeFlags & mode::kBlockShown);
  // This holds even for the two moves that leave the digits as they were: a move that is carried
  // out counts as a change, unlike a refused one.
  EXPECT_TRUE(f.ed.IsModified());
}

// In kDigits each digit equals its own offset, so a wanted text shows at once where every
// character came from. In kTwoLines c is at 4, d at 5 and the second CR at 6.
const std::string kDigits = crlf("0123456789\n");
const std::string kTwoLines = crlf("ab\ncd\n");

// After a copy the marks cover the inserted text, except that the source keeps its place. After a
// move from above the cursor, the target drops by the block's length: moving [2, 4) to 8 lands at
// 8 - 2 = 6. A cursor beyond the line end is first reached with spaces: from the CR at 6, two
// steps right give "cd  ab" with the copy at 8, or at 6 once the move has taken "ab" from the
// first line.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyAndMove,
    ::testing::Values(
        Case{"CopyRightBehindTheBlock", crlf("one two\n"), 4, 7, 7, "^KC", crlf("one twotwo\n"), 7,
             10, 7},
        Case{"CopyBeforeTheBlock", crlf("one two\n"), 4, 7, 0, "^KC", crlf("twoone two\n"), 0, 3,
             0},
        Case{"CopyToALaterLine", kTwoLines, 0, 2, 5, "^KC", crlf("ab\ncabd\n"), 5, 7, 5},
        Case{"CopyWithTheCursorBeyondTheLineEnd", kTwoLines, 0, 2, 6, "<Right><Right>^KC",
             crlf("ab\ncd  ab\n"), 8, 10, 8},
        Case{"MoveABlockThatLiesBelowTheCursor", kDigits, 6, 8, 2, "^KV", crlf("0167234589\n"), 2,
             4, 2},
        Case{"MoveABlockThatLiesAboveTheCursor", kDigits, 2, 4, 8, "^KV", crlf("0145672389\n"), 6,
             8, 6},
        Case{"MoveOntoTheBlocksFirstCharacter", kDigits, 2, 4, 2, "^KV", kDigits, 2, 4, 2},
        Case{"MoveRightBehindTheBlock", kDigits, 2, 4, 4, "^KV", kDigits, 2, 4, 2},
        Case{"MoveWithTheCursorBeyondTheLineEnd", kTwoLines, 0, 2, 6, "<Right><Right>^KV",
             crlf("\ncd  ab\n"), 6, 8, 6},
        Case{"MoveWholeLinesDown", crlf("a\nb\nc\n"), 0, 3, 6, "^KV", crlf("b\na\nc\n"), 3, 6, 3}),
    [](const auto& test) { return std::string(test.param.name); });

// Markers between the cursor and the block's old place move with the text
// that moves; markers behind the block's old end stay.
TEST(BlockOps, MoveCarriesThePlaceMarkersWithTheText) {
  // Each case has one marker between cursor and block and one behind both. Putting "67" in at 2
  // pushes the marker on digit 4 to 6; taking "23" out from above pulls the one on digit 5 back to
  // 3. The marker on 9 stays, as the move does not change the total length.
  struct {
    int begin, end, cursor;
    int markers[2];
    std::string want;
    int wantMarkers[2];
  } cases[] = {
      {6, 8, 2, {4, 9}, crlf("0167234589\n"), {6, 9}},  // block below the cursor
      {2, 4, 8, {5, 9}, crlf("0145672389\n"), {3, 9}},  // block above the cursor
  };
  for (const auto& c : cases) {
    EditorFixture f;
    f.load(kDigits);
    mark(f, c.begin, c.end, c.cursor);
    // The markers are set inside the run, before ^KV is read. They are stored as positions that
    // include textStart, so the offsets of the table have to be added to it.
    f.console.then([&f, &c] {
      for (int i = 0; i < 2; ++i)
        f.ws().placeMarkers[i] = static_cast<TextPos>(f.ws().textStart() + c.markers[i]);
    });
    f.run("^KV");
    EXPECT_EQ(f.text(), c.want);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(f.ws().placeMarkers[i] - f.ws().textStart(), c.wantMarkers[i]) << "marker " << i;
      EXPECT_EQ(f.text()[c.wantMarkers[i]], kDigits[c.markers[i]]) << "the marker keeps its digit";
    }
  }
}

TEST(BlockOps, CopyAndMoveRefuseAHiddenOrEmptyBlockAndACursorInsideIt) {
  // Each case breaks one condition and meets the others, so a failure points at the check
  // concerned. The cursor at 4 is strictly inside [2, 6); on either end of the block a copy or
  // move is accepted, as the CopyAndMove cases show.
  struct {
    const char* what;
    int begin, end, cursor;
    bool shown;
  } cases[] = {
      {"hidden", 2, 4, 8, false},
      {"empty", 4, 4, 8, true},
      {"end before begin", 6, 2, 8, true},
      {"cursor inside", 2, 6, 4, true},
  };
  for (const char* keys : {"^KC", "^KV"}) {
    for (const auto& c : cases) {
      EditorFixture f;
      f.load(kDigits);
      mark(f, c.begin, c.end, c.cursor, c.shown);
      f.run(keys);
      EXPECT_EQ(f.text(), kDigits) << keys << " " << c.what;
      EXPECT_FALSE(f.ed.IsModified()) << keys << " " << c.what;
      EXPECT_EQ(f.params().blockBegin.value(), c.begin) << keys << " " << c.what;
      EXPECT_EQ(f.params().blockEnd.value(), c.end) << keys << " " << c.what;
      EXPECT_EQ(f.params().cursorOffset, c.cursor) << keys << " " << c.what;
    }
  }
}

// Sixty lines "line00" to "line59", eight bytes each.
std::string numberedLines() {
  // Line n therefore starts at offset 8 * n, which is why the tests below write their positions as
  // products.
  std::string t;
  for (int i = 0; i < 60; ++i)
    t += "line" + std::string(1, char('0' + i / 10)) + char('0' + i % 10) + "\r\n";
  return t;
}

TEST(BlockOps, ARefusedMoveLeavesTheWindowAlone) {
  EditorFixture f;
  f.load(numberedLines());
  mark(f, 8 * 2, 8 * 55, 8 * 40);  // the cursor and the window's first line inside the block
  TextPos top;
  f.console.then([&] {
    top = f.ws().topLine;
    // A failed ASSERT leaves this callback but not the test, so the run still goes on to the end.
    ASSERT_GT(top, f.ws().blockBegin());
  });
  f.console.type("^KV");
  // The window is compared right after the command and before the closing keys. A move that
  // adjusted the window before it checked the cursor would be caught here.
  f.console.then([&] { EXPECT_EQ(f.ws().topLine, top); });
  f.run("");
  EXPECT_EQ(f.text(), numberedLines());
}

TEST(BlockOps, MovingTheBlockThatHoldsTheWindowsFirstLineKeepsTheWindowOnLineStarts) {
  EditorFixture f;
  f.load(numberedLines());
  mark(f, 8 * 30 + 3, 8 * 45 + 3, 8 * 58);  // block starts and ends mid-line
  f.console.then([&] { ASSERT_GT(f.ws().topLine, f.ws().blockBegin()); });
  f.run("^KV");
  TextPos top = f.ws().topLine;
  EXPECT_TRUE(top == f.ws().textStart() || f.ws().at(static_cast<TextPos>(top - 1)) == '\n');
  EXPECT_EQ(f.params().cursorOffset, 8 * 58 - 8 * 15);
  EXPECT_EQ(f.row(1).substr(0, 7), "line45 ") << "the window's first row starts at a line start";
  EXPECT_EQ(f.row(f.ws().cursorRow).substr(0, 4), "e30 ") << "the cursor is on the moved block";
}

TEST(BlockOps, DeleteJoinsTheRemnantsAndTakesTheCursorToThatLineInItsColumn) {
  const std::string text = crlf("abcd\nefgh\nij\n");
  // The column is what is kept: 9 is column 3 of the line starting at 6, and 13 is column 1 of the
  // line starting at 12. Deleting [2, 8) leaves "ab" and "gh" as one line at offset 0, so these
  // columns are also the final offsets.
  struct {
    int cursor;
    int wantCursor;
  } cases[] = {
      {9, 3},   // in the line where the block ends, column 3
      {13, 1},  // in a line after the block, column 1
      {1, 1},   // in the line where the block begins
  };
  for (const auto& c : cases) {
    EditorFixture f;
    f.load(text);
    mark(f, 2, 8, c.cursor);
    f.run("^KY");
    EXPECT_EQ(f.text(), crlf("abgh\nij\n"));
    EXPECT_EQ(f.params().cursorOffset, c.wantCursor) << "from " << c.cursor;
    EXPECT_EQ(f.params().blockBegin.value(), 0)
        << "the empty block lies at the start of the joined line";
    EXPECT_EQ(f.params().blockEnd.value(), 0);
    EXPECT_TRUE(f.params().modeFlags & mode::kBlockShown);
    EXPECT_TRUE(f.ed.IsModified());
  }
}

TEST(BlockOps, ASecondDeleteRemovesNothingAndOnlyTakesTheCursorToTheMarks) {
  EditorFixture f;
  f.load(crlf("abcd\nefgh\nij\n"));
  mark(f, 2, 8, 9);
  f.console.type("^KY");
  f.console.then([&f] {
    // The first delete left both marks at 0 with the block still shown. The cursor is now put in
    // the "ij" line at column 3, beyond its two characters, and the second ^KY takes it to column
    // 3 of the marked line, offset 3.
    gotoTextPos(f.ws(), static_cast<TextPos>(f.ws().textStart() + 6));  // the next line
    f.ws().cursorPtr = 3;
  });
  f.run("^KY");
  EXPECT_EQ(f.text(), crlf("abgh\nij\n"));
  EXPECT_EQ(f.params().cursorOffset, 3);
}

TEST(BlockOps, DeleteOfAHiddenBlockOrOfOneEndingBeforeItsBeginChangesNothing) {
  struct {
    int begin, end;
    bool shown;
  } cases[] = {{2, 8, false}, {8, 2, true}};
  for (const auto& c : cases) {
    EditorFixture f;
    f.load(crlf("abcd\nefgh\nij\n"));
    mark(f, c.begin, c.end, 13, c.shown);
    f.run("^KY");
    EXPECT_EQ(f.text(), crlf("abcd\nefgh\nij\n"));
    EXPECT_FALSE(f.ed.IsModified());
    EXPECT_EQ(f.params().cursorOffset, 13) << "the cursor stays";
    EXPECT_EQ(f.params().blockBegin.value(), c.begin);
    EXPECT_EQ(f.params().blockEnd.value(), c.end);
  }
}

TEST(BlockOps, DeleteWithTheWindowStartingInsideTheBlockBringsTheWindowToTheCursor) {
  EditorFixture f;
  f.load(numberedLines());
  mark(f, 8 * 5, 8 * 40 + 2, 8 * 50);
  f.console.then([&] { ASSERT_GT(f.ws().topLine, f.ws().blockBegin()); });
  f.run("^KY");
  EXPECT_EQ(f.params().cursorOffset, 8 * 5);
  EXPECT_EQ(f.ws().topLine, f.ws().textStart() + 8 * 5);
  EXPECT_EQ(f.rows(1, 2), "ne40\nline41");
}

TEST(BlockOps, CopyAndMoveWithoutRoomShowOutOfSpaceAndKeepTheText) {
  // The move has to fail as well, although it would not make the text longer: it too needs free
  // room for the block's six bytes.
  for (const char* keys : {"^KC", "^KV"}) {
    EditorFixture f;
    // The text and its final CR take 9 bytes; 5 are left, the block has 6.
    f.workspaceSize = kTextAreaStart + 1 + 9 + 5;
    f.load(crlf("abcdef\n"));
    mark(f, 0, 6, 0);
    f.console.type(keys);
    f.console.then([&] { EXPECT_EQ(f.rows(0, 0), "ERROR: Out of space. Press <ESC>") << keys; });
    // The message waits for Esc, so that key has to come before the keys that end the run.
    f.run("<Esc>");
    EXPECT_EQ(f.text(), crlf("abcdef\n")) << keys;
    EXPECT_EQ(f.params().blockBegin.value(), 0) << keys;
    EXPECT_EQ(f.params().blockEnd.value(), 6) << keys;
  }
}

}  // namespace
}  // namespace kavrin::engine
