// Block marks and place markers: where the marks land, what is highlighted,
// and how markers follow edits of the text.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_fixture.h"
#include "support/screen_grid.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

uint8_t blockAttr(EditorFixture& f) {
  return f.ws().colours().blockAttr;
}

// The attribute letters of the first `cols` cells of screen rows first..last:
// B for the block attribute, . for any other.
std::string highlight(EditorFixture& f, int first, int last, int cols) {
  return testing::attrRows(f.console.screen(), first, last, {{{blockAttr(f), 'B'}}}, 0, cols);
}

int marker(EditorFixture& f, int n) {
  return f.ws().placeMarkers[n] - f.ws().textStart();
}

TEST(BlockMarks, ABeginBeyondTheLineEndTakesTheLineBreak) {
  EditorFixture f;
  f.load(crlf("ab\ncd\nef\n"));
  f.run("<End><Right><Right><F7><Down><Down><F8>");
  EXPECT_EQ(f.params().blockBegin.value(), 2) << "on the CR of the first line";
  EXPECT_EQ(f.params().blockEnd.value(), 10) << "on the CR of the third line";
  EXPECT_TRUE(f.params().modeFlags & 0x10);
  EXPECT_EQ(highlight(f, 1, 4, 2),
            "..\n"
            "BB\n"
            "BB\n"
            "..");
}

TEST(BlockMarks, TheKeysOfBothTablesSetTheMarks) {
  EditorFixture f;
  f.load("0123456789");
  f.run("<Right><Right>^K^B<Right><Right><Right>^Kk");
  EXPECT_EQ(f.params().blockBegin.value(), 2);
  EXPECT_EQ(f.params().blockEnd.value(), 5);
  EXPECT_EQ(highlight(f, 1, 1, 7), "..BBB..");
}

TEST(BlockMarks, AnInvertedBlockHighlightsNothingButItsEndsCanBeReached) {
  EditorFixture f;
  f.load(crlf("one\ntwo\nthree\n"));
  int atBegin = -1, atEnd = -1;
  f.console.type("<Down><Right><F8><Down><Right><F7><Home><Up><Up>");
  f.console.type("^Q^B");
  f.console.then([&] { atBegin = f.cursorOffset(); });
  f.console.type("^Q^K");
  f.console.then([&] { atEnd = f.cursorOffset(); });
  f.run("");
  EXPECT_EQ(f.params().blockBegin.value(), 12);
  EXPECT_EQ(f.params().blockEnd.value(), 6);
  EXPECT_EQ(highlight(f, 1, 3, 6), "......\n......\n......");
  EXPECT_EQ(atBegin, 12);
  EXPECT_EQ(atEnd, 6);
}

TEST(BlockMarks, HideBlockTwiceShowsTheSameBlockAgain) {
  EditorFixture f;
  f.load(crlf("abcdef\nghijkl\n"));
  std::string hidden, shown;
  f.console.type("<Right><F7><Down><F8>^K^H");
  f.console.then([&] { hidden = highlight(f, 1, 2, 6); });
  f.console.type("^K^H");
  f.console.then([&] { shown = highlight(f, 1, 2, 6); });
  f.run("");
  EXPECT_EQ(hidden, "......\n......");
  EXPECT_EQ(shown, ".BBBBB\nB.....");
  EXPECT_EQ(f.params().blockBegin.value(), 1);
  EXPECT_EQ(f.params().blockEnd.value(), 9);
}

TEST(BlockMarks, SettingAMarkShowsAHiddenBlock) {
  EditorFixture f;
  f.load("abcdef");
  f.params().blockBegin = TextPos(1);
  f.params().blockEnd = TextPos(4);
  f.params().modeFlags &= static_cast<uint16_t>(~0x10);
  std::string before;
  f.console.then([&] { before = highlight(f, 1, 1, 6); });
  f.run("<End><F8>");
  EXPECT_EQ(before, "......");
  EXPECT_EQ(highlight(f, 1, 1, 6), ".BBBBB");
  EXPECT_TRUE(f.params().modeFlags & 0x10);
}

TEST(BlockMarks, AMarkInTheCursorLineFollowsTypingBeforeIt) {
  EditorFixture f;
  f.load(crlf("abcd\nefgh\n"));
  std::string shown;
  f.console.type("<Right><Right><F7><Down><F8><Up><Home>XY");
  f.console.then([&] { shown = highlight(f, 1, 1, 6); });
  f.run("");
  EXPECT_EQ(shown, "....BB") << "the block still begins at the c";
  EXPECT_EQ(f.params().blockBegin.value(), 4);
  EXPECT_EQ(f.text().substr(4, 4), "cd\r\n");
}

TEST(BlockMarks, GotoBlockEndsWorkWhileTheBlockIsHidden) {
  EditorFixture f;
  f.load(crlf("one\ntwo\nthree\n"));
  f.params().blockBegin = TextPos(5);
  f.params().blockEnd = TextPos(10);
  f.params().modeFlags &= static_cast<uint16_t>(~0x10);
  int atBegin = -1;
  f.console.type("^Q^B");
  f.console.then([&] { atBegin = f.cursorOffset(); });
  f.run("^Q^K");
  EXPECT_EQ(atBegin, 5);
  EXPECT_EQ(f.params().cursorOffset, 10);
  EXPECT_FALSE(f.params().modeFlags & 0x10);
}

TEST(PlaceMarkers, AfterResetAllMarkersAndMarksAreAtTheTextStart) {
  EditorFixture f;
  f.load(crlf("one\ntwo\nthree\n"));
  std::string visits;
  for (const char* keys : {"^Q0", "^Q1", "^Q2", "^Q3", "^Q^B", "^Q^K"}) {
    f.console.type("<Down><Down><End>");
    f.console.type(keys);
    f.console.then([&] { visits += std::to_string(f.cursorOffset()); });
  }
  f.run("");
  EXPECT_EQ(visits, "000000");
}

TEST(PlaceMarkers, EachMarkerKeepsItsOwnPlace) {
  EditorFixture f;
  f.load(crlf("zero\none\ntwo\nthree\n"));
  std::string visits;
  f.console.type("<Right>^K0<Down>^K1<Down>^K2<Down><End>^K3<Home><Up><Up><Up>");
  for (const char* keys : {"^Q3", "^Q0", "^Q2", "^Q1"}) {
    f.console.type(keys);
    f.console.then([&] { visits += std::to_string(f.cursorOffset()) + " "; });
  }
  f.run("");
  EXPECT_EQ(visits, "21 1 12 7 ");
}

TEST(PlaceMarkers, AMarkerBeyondTheLineEndTakesTheLineBreak) {
  EditorFixture f;
  f.load(crlf("ab\ncd\n"));
  f.run("<End><Right><Right><Right>^K1");
  EXPECT_EQ(marker(f, 1), 2);
}

// A marker set in the line being edited marks the character under the
// cursor, and stays on it while characters are inserted or deleted before
// it, in its line and in earlier lines.
TEST(PlaceMarkers, AMarkerFollowsEditsBeforeIt) {
  EditorFixture f;
  f.load(crlf("first\nabcd\n"));
  int visit = -1;
  f.console.type("<Down>XY^K2");                     // marker on the a, behind the typed XY
  f.console.type("<Home>12^G");                      // two in, one out, before it in its line
  f.console.type("<Up><Home>^G^G<End>long<Enter>");  // an earlier line changes too
  f.console.type("<Up><Up>^Q2");
  f.console.then([&] { visit = f.cursorOffset(); });
  f.run("");
  EXPECT_EQ(f.text(), crlf("rstlong\n\n12Yabcd\n"));
  EXPECT_EQ(marker(f, 2), 14);
  EXPECT_EQ(f.text()[14], 'a');
  EXPECT_EQ(visit, 14);
}

TEST(PlaceMarkers, EditsAtTheMarkerLeaveItInFrontOfNewTextAndAtARemoval) {
  EditorFixture f;
  f.load(crlf("one\ntwo\nthree\n"));
  // Marker 0 at the start of "two"; a new line typed there goes behind it.
  f.console.type("<Down>^K0new<Enter>");
  // Marker 1 at the start of "three"; deleting from there keeps it there.
  f.console.type("<Down>^K1^G^G");
  f.run("");
  EXPECT_EQ(f.text(), crlf("one\nnew\ntwo\nree\n"));
  EXPECT_EQ(marker(f, 0), 5);
  EXPECT_EQ(marker(f, 1), 15);
}

}  // namespace
}  // namespace kavrin::engine
