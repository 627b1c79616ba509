// EditorInstance::Resize during a run, as the front end calls it when the
// terminal changes size between two keys: the cursor keeps its line and
// column, the view follows it, the window is drawn again at the new size, a
// message or prompt on the message row stays, and no typed key is lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/editor_fixture.h"
#include "support/screen_grid.h"

namespace kavrin::testing {
namespace {

class ResizeDuringRun : public EditorFixture, public ::testing::Test {
 protected:
  ResizeDuringRun() {
    // As the front end does it: the screen takes the display's size, the
    // window every row above the last.
    console.setResizeHandler([this](int cols, int rows) {
      console.screen().setSize(std::min(cols, engine::kMaxWindowCols), rows);
      ed.Resize(1, 1, static_cast<uint8_t>(console.screen().cols()),
                static_cast<uint8_t>(rows - 1));
    });
  }
  // Resizes the display when the engine asks for the next key after the
  // keys typed so far.
  void resizeTo(int cols, int rows) {
    console.then([this, cols, rows] { console.resizeDisplay(cols, rows); });
  }
  // The screen rows first..last as a grid, taken when the engine asks for
  // the next key after the keys typed so far.
  void look(std::string& into, int first, int last) {
    console.then([this, &into, first, last] { into = grid(first, last); });
  }
};

std::string numberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(ResizeDuringRun, TheCursorKeepsItsLineAndColumnAndTheViewFollowsIt) {
  load(numberedLines(40));
  std::string small, large;
  console.type("<C-End><Right><Right>");  // line 22 on the lowest cursor row, column 3
  resizeTo(40, 8);
  look(small, 0, 6);
  console.type("x");
  resizeTo(100, 30);
  look(large, 0, 29);
  run("");
  // A status row and six text rows (the help line's row stays the front
  // end's): line 22 moved up to the lowest row that holds the cursor, as a
  // move down to it would have scrolled.
  EXPECT_EQ(small,
            "      Line 22   Col 3   Insert\n"
            "line 18\n"
            "line 19\n"
            "line 20\n"
            "line 21\n"
            "li|ne 22\n"
            "line 23");
  // Larger again: the top line stays, the new rows show more of the text
  // and the status row its name.
  std::string want = "      Line 22   Col 4   Insert" + std::string(12, ' ') + "TEXT.TXT";
  for (int i = 18; i <= 46; ++i)
    want += i == 22 ? "\nlix|ne 22" : i <= 40 ? "\nline " + std::to_string(i) : "\n";
  EXPECT_EQ(large, want);
  EXPECT_NE(text().find("lixne 22"), std::string::npos);
}

// The horizontal view after a resize scrolls only as far as the cursor's
// column needs, from the line's first column.
struct WidthCase {
  int cols;       // the display's width
  int cursorCol;  // LineBuffer column of the cursor
  int scrollCol;  // the view's scroll after the resize
};

class ResizeScrolls : public ResizeDuringRun, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(ResizeScrolls, AsFarAsTheCursorsColumnNeeds) {
  const WidthCase& c = GetParam();
  // A line of 248 characters (the most a line holds) under a short one.
  std::string wide;
  for (int i = 0; i < 248; ++i) wide.push_back(static_cast<char>('a' + i % 26));
  load("short\r\n" + wide + "\r\n");
  console.type("<Down>");
  for (int i = 0; i < 200; ++i) console.type("<Right>");  // scrolled at 80 columns
  console.type("<Home>");
  for (int i = 0; i < c.cursorCol; ++i) console.type("<Right>");
  resizeTo(c.cols, 25);
  int scroll = -1, col = -1;
  std::string shown;
  console.then([&] {
    scroll = ws().scrollCol;
    col = cursorCol();
    shown = row(2);
  });
  run("");
  EXPECT_EQ(scroll, c.scrollCol);
  EXPECT_EQ(col, c.cursorCol - c.scrollCol);
  const int textCols = std::min(c.cols, engine::kMaxWindowCols) - 1;
  EXPECT_EQ(shown.substr(0, static_cast<size_t>(textCols)),
            wide.substr(static_cast<size_t>(c.scrollCol), static_cast<size_t>(textCols)))
      << "the last column of the window stays blank";
}

INSTANTIATE_TEST_SUITE_P(, ResizeScrolls,
                         ::testing::Values(WidthCase{80, 10, 0}, WidthCase{40, 10, 0},
                                           WidthCase{40, 38, 0}, WidthCase{40, 39, 1},
                                           WidthCase{40, 200, 162}, WidthCase{132, 200, 70},
                                           // every column of the line in view
                                           WidthCase{249, 247, 0}, WidthCase{300, 247, 0}));

TEST_F(ResizeDuringRun, APromptAndAMessageStayAndNoTypedKeyIsLost) {
  load("one two three\r\n");
  std::string prompt, message;
  console.type("^Q^Ftw");
  resizeTo(60, 10);
  look(prompt, 0, 0);
  console.type("o<Enter><Enter>");  // found: the cursor behind "two"
  console.type("^Q^Fzzz<Enter><Enter>");
  resizeTo(45, 6);
  look(message, 0, 0);
  console.type("<Esc>!");
  run("");
  EXPECT_EQ(prompt, "Find: tw|");
  EXPECT_EQ(message, "Search string not found. Press <ESC>|");
  EXPECT_EQ(text(), "one two! three\r\n");
  EXPECT_EQ(console.screen().cols(), 45);
}

}  // namespace
}  // namespace kavrin::testing
