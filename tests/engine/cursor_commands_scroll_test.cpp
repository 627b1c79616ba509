// Moves that change the view: scrolling, paging, the window and file ends,
// one-line steps across the top and bottom rows. After each the window must
// show the text from the expected top line, drawn as a full redraw would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/workspace.h"
#include "key_script_probe.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using probe::Where;
using testing::EditorFixture;

struct ViewMove {
  const char* name;
  int lines;  // numbered lines L00, L01, ...
  std::string setup;
  std::vector<std::string> keys;  // the command, once per default key
  Where want;                     // line, column, cursor row, top line
};

std::ostream& operator<<(std::ostream& o, const ViewMove& m) {
  return o << m.name;
}

class ViewMoves : public ::testing::TestWithParam<ViewMove> {};

TEST_P(ViewMoves, CursorAndViewEndWhereExpectedAndEveryRowIsRight) {
  const ViewMove& m = GetParam();
  for (const std::string& key : m.keys) {
    EditorFixture f;
    std::string text = probe::numberedLines(m.lines);
    std::vector<std::string> lines = probe::splitLines(text);
    f.load(text);
    Where at;
    int screenRow = -1;
    f.console.type(m.setup + key);
    probe::record(f, at);
    f.console.then([&] {
      screenRow = f.cursorRow();
      probe::expectView(f, lines, static_cast<size_t>(at.top), key);
    });
    f.run("");
    EXPECT_EQ(at, m.want) << "key " << key;
    EXPECT_EQ(screenRow, m.want.row) << "key " << key;  // the screen cursor
    EXPECT_EQ(f.text(), text);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewMoves,
    ::testing::Values(
        // ScrollDown: the view moves down; the cursor keeps its line unless
        // that line leaves the window at the top.
        ViewMove{"ScrollDownFromTheTopLine", 40, "", {"^Z"}, {1, 0, 1, 1}},
        ViewMove{"ScrollDownKeepsTheCursorLine", 40, "^X^X^X^X^X^D", {"^Z"}, {5, 1, 5, 1}},
        ViewMove{"ScrollDownBringsTheLastLineOntoTheBottomRow", 23, "^X", {"^Z"}, {1, 0, 1, 1}},
        ViewMove{"ScrollDownStopsOnceTheLastLineIsOnACursorRow", 23, "^Z^X", {"^Z"}, {2, 0, 2, 1}},
        ViewMove{"ScrollDownInAShortText", 10, "^X", {"^Z"}, {1, 0, 2, 0}},
        // ScrollUp: the view moves up; on the lowest cursor row the cursor
        // goes up a line instead of down a row.
        ViewMove{"ScrollUpAtTheTop", 40, "^X", {"^W"}, {1, 0, 2, 0}},
        ViewMove{"ScrollUpMovesTheCursorDownARow", 40, "<PgDn>", {"^W"}, {22, 0, 2, 21}},
        ViewMove{"ScrollUpOnTheLowestCursorRow", 60, "<PgDn>^Q^X", {"^W"}, {42, 0, 22, 21}},
        // Paging moves view and cursor by 22 lines, each stopping at an end.
        ViewMove{"PageDown", 60, "^X^X^X^D", {"<PgDn>", "^C"}, {25, 1, 4, 22}},
        ViewMove{"PageDownNearTheEndLeavesTheLastLineOnRow1",
                 40,
                 "<PgDn>",
                 {"<PgDn>", "^C"},
                 {39, 0, 1, 39}},
        ViewMove{"PageDownInAShortText", 5, "^X", {"<PgDn>", "^C"}, {4, 0, 1, 4}},
        ViewMove{"PageUp", 60, "<PgDn><PgDn>^X", {"<PgUp>", "^R"}, {23, 0, 2, 22}},
        ViewMove{"PageUpNearTheStart", 60, "^Q^X^X^X", {"<PgUp>", "^R"}, {1, 0, 2, 0}},
        ViewMove{"PageUpAtTheStart", 60, "^X", {"<PgUp>", "^R"}, {0, 0, 1, 0}},
        // One-line steps across the edges of the cursor rows.
        ViewMove{"LineDownFromTheLowestCursorRowScrollsOneLine",
                 40,
                 "^Q^X^D",
                 {"<Down>", "^X"},
                 {22, 1, 22, 1}},
        ViewMove{"LineUpFromRow1ScrollsOneLine", 40, "<PgDn>", {"<Up>", "^E"}, {21, 0, 1, 21}},
        ViewMove{"WordRightOntoTheBottomRowScrolls", 40, "^Q^X<End>", {"^F"}, {22, 0, 22, 1}},
        ViewMove{"WordLeftAboveTheTopScrolls", 40, "<PgDn>", {"^A"}, {21, 3, 1, 21}},
        ViewMove{"WindowTopOnTheTopLine", 40, "^D", {"<C-Home>", "^Q^E"}, {0, 1, 1, 0}},
        ViewMove{"WindowBottomWithTheTextEndingEarlier",
                 40,
                 "<PgDn>",
                 {"<C-End>", "^Q^X"},
                 {39, 0, 18, 22}},
        ViewMove{"FileStartFromFarDown", 60, "<PgDn><PgDn>^X", {"<C-PgUp>", "^Q^R"}, {0, 0, 1, 0}},
        ViewMove{"FileEndFromTheTop", 60, "", {"<C-PgDn>", "^Q^C"}, {59, 3, 22, 38}},
        // A line above the top line becomes the top line.
        ViewMove{"GotoPrevPosBackFromTheEnd", 60, "^X^D^Q^C", {"^Q^P"}, {1, 1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// ScrollUp loads the line it scrolls in at the top and leaves it again; the
// cursor must come back to its own line, and no line the cursor only passed
// loses its trailing blanks. The run starts on line 30, so no line above the
// view has been visited before.
TEST(ScrollUp, FindsTheCursorLineAndLeavesTheLinesItPassesAsTheyAre) {
  EditorFixture f;
  std::vector<std::string> lines;
  std::string text;
  for (int i = 0; i < 40; ++i) {
    lines.push_back("L" + std::to_string(10 + i) + "   ");
    text += lines.back() + "\r\n";
  }
  f.load(text);
  f.params().cursorOffset = static_cast<uint16_t>(30 * lines[0].size() + 60);  // line 30
  Where start, at;
  probe::record(f, start);
  f.console.type("^W");
  probe::record(f, at);
  f.run("");
  EXPECT_EQ(start, (Where{30, 0, 22, 9}));
  EXPECT_EQ(at, (Where{29, 0, 22, 8}));  // the lowest cursor row: one line up
  EXPECT_EQ(f.text(), text);
}

// Paging leaves the new line to be loaded by the command loop; the cursor
// must still not rest inside a TAB's filler when the next key comes.
TEST(Paging, TheCursorDoesNotRestOnTabFillerOfTheNewLine) {
  for (const char* key : {"<PgDn>", "<PgUp>"}) {
    EditorFixture f;
    std::string text;
    for (int i = 0; i < 60; ++i) text += (i == 22 ? "\tx" : "abcd") + std::string("\r\n");
    f.load(text);
    if (std::string(key) == "<PgUp>") f.params().cursorOffset = 43 * 6 + 4;  // line 44
    Where at;
    f.console.type(std::string("^D^D^D") + key);
    probe::record(f, at);
    f.run("");
    EXPECT_EQ(at.line, 22) << key;
    EXPECT_EQ(at.col, 8) << key;
  }
}

// A text filling the text area, with lines of many lengths and TABs, paged
// through with every paging and line key. After each step (or burst of steps,
// so that the deferred refresh is interrupted) every row must show what a
// full redraw of the model's view shows.
TEST(Paging, AFullTextPagedThroughDrawsEveryRowRight) {
  EditorFixture f;
  std::string text;
  std::vector<std::string> lines;
  constexpr size_t kSize = kTextLimit;
  for (int i = 0; text.size() < kSize - 200; ++i) {
    char head[32];
    std::snprintf(head, sizeof head, "Line %05d:", i);
    std::string l = head;
    if (i % 7 == 0) l += "\tTAB\tx";
    l += std::string(static_cast<size_t>(i * 37 % 113), static_cast<char>('a' + i % 26));
    lines.push_back(l);
    text += l + "\r\n";
  }
  std::string last(kSize - text.size(), '.');
  lines.push_back(last);
  text += last;
  ASSERT_EQ(text.size(), kSize);
  f.load(text);

  const int lastLine = static_cast<int>(lines.size()) - 1;
  int top = 0, cur = 0;  // the model: line on row 1, cursor line
  auto apply = [&](char step) {
    switch (step) {
      case 'N':  // PageDown
        top = std::min(top + 22, lastLine);
        cur = std::min(cur + 22, lastLine);
        break;
      case 'P':  // PageUp
        top = std::max(top - 22, 0);
        cur = std::max(cur - 22, 0);
        break;
      case 'D':  // LineDown
        if (cur < lastLine) ++cur;
        if (cur - top > 21) top = cur - 21;
        break;
      case 'U':  // LineUp
        if (cur > 0) --cur;
        if (cur < top) top = cur;
        break;
    }
  };
  auto keyFor = [](char step, int i) -> std::string {
    switch (step) {
      case 'N':
        return i % 2 ? "<PgDn>" : "^C";
      case 'P':
        return i % 2 ? "<PgUp>" : "^R";
      case 'D':
        return i % 2 ? "<Down>" : "^X";
      default:
        return i % 2 ? "<Up>" : "^E";
    }
  };
  int checks = 0;
  auto check = [&](const std::string& context) {
    int wantTop = top, wantCur = cur;
    ++checks;
    f.console.then([&f, &lines, wantTop, wantCur, context] {
      Workspace& w = f.ws();
      ASSERT_EQ(probe::lineOf(w, w.topLine), wantTop) << context;
      ASSERT_EQ(probe::lineOf(w, w.lineStart), wantCur) << context;
      ASSERT_EQ(w.cursorRow, wantCur - wantTop + 1) << context;
      probe::expectView(f, lines, static_cast<size_t>(wantTop), context);
    });
  };
  // Groups of steps; a group is typed as one burst and checked at its end.
  std::vector<std::string> groups;
  for (int i = 0; i < 50; ++i) groups.push_back("N");  // to the end, one page at a time
  for (int i = 0; i < 10; ++i) groups.push_back("P");
  for (int i = 0; i < 30; ++i) groups.push_back("D");  // across the bottom row
  groups.push_back(std::string(25, 'U'));              // a burst, back across the top
  groups.push_back("NDDNU");
  groups.push_back("DDDDDDDDDDDDDDDDDDDDDDDDDD");
  for (int i = 0; i < 12; ++i) groups.push_back("PPPP");  // back to the start
  groups.push_back("NNDUDUDDP");
  int n = 0;
  for (const std::string& g : groups) {
    std::string keys;
    for (char step : g) {
      keys += keyFor(step, n++);
      apply(step);
    }
    f.console.type(keys);
    check("after " + g + " (key " + std::to_string(n) + ")");
  }
  f.run("");
  EXPECT_GT(checks, 100);
  EXPECT_EQ(f.text(), text);
}

}  // namespace
}  // namespace kavrin::engine
