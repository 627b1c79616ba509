// GotoLine: the prompt with the last answer offered, LINE and LINE:COL as
// +LINE:COL takes them, the jump that ^Q^P undoes, and answers refused.
#include "engine/commands/goto_line.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/workspace.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

// Forty lines "1 one", "2 two", ...; line 5 is "\tfive".
std::string fortyLines() {
  std::string t;
  for (int i = 1; i <= 40; ++i)
    t += (i == 5 ? std::string("\tfive") : std::to_string(i) + " x") + "\n";
  return crlf(t);
}

// Numbers the current line from 1 by counting the line feeds before lineStart, so a cursor on the
// first line gives 1.
int lineOf(Workspace& w) {
  int n = 1;
  for (TextPos p = w.textStart(); p < w.lineStart; ++p) n += w.at(p) == '\n';
  return n;
}

struct GotoCase {
  const char* name;
  const char* keys;  // after ^QG
  int line;
  int column;  // cursorPtr, the screen column in the line
};

// googletest finds this by argument-dependent lookup and prints the case's name in a failure, not
// the struct's raw bytes.
void PrintTo(const GotoCase& c, std::ostream* os) {
  *os << c.name;
}

class GotoLineKeys : public ::testing::TestWithParam<GotoCase> {};

TEST_P(GotoLineKeys, PutTheCursorThere) {
  const GotoCase& c = GetParam();
  EditorFixture f;
  f.load(fortyLines());
  f.console.type("<Down><Down><Right>^QG");
  f.console.type(c.keys);
  int line = 0, column = -1;
  // The action only runs inside f.run, so the results go into locals that outlive it and are
  // compared afterwards.
  f.console.then([&] {
    line = lineOf(f.ws());
    column = f.ws().cursorPtr;
  });
  f.run("");
  EXPECT_EQ(line, c.line);
  EXPECT_EQ(column, c.column);
}

// A typed column counts from 1 and cursorPtr from 0, so 30:3 expects 2. In 5:2 the second
// character stands behind the TAB, which fills screen columns 0 to 7, hence 8. 12:99 stops behind
// the four characters of "12 x".
INSTANTIATE_TEST_SUITE_P(, GotoLineKeys,
                         ::testing::Values(GotoCase{"Line", "30<Enter>", 30, 0},
                                           GotoCase{"LineAndColumn", "30:3<Enter>", 30, 2},
                                           GotoCase{"BlanksAround", "  7 <Enter>", 7, 0},
                                           GotoCase{"TabCountsAsOneColumn", "5:2<Enter>", 5, 8},
                                           GotoCase{"ColumnPastTheEndIsTheEnd", "12:99<Enter>", 12,
                                                    4},
                                           GotoCase{"LinePastTheEndIsTheLast", "999<Enter>", 40, 0},
                                           GotoCase{"EmptyAnswerStays", "<Enter>", 3, 1},
                                           GotoCase{"CtrlUStays", "30^U<Esc>", 3, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(GotoLine, PromptsWithTheLastAnswerAndJumpsSoThatCtrlQPGoesBack) {
  EditorFixture f;
  f.load(fortyLines());
  std::string prompt, again;
  int afterJump = 0, back = 0, second = 0, backCol = -1;
  f.console.type("<Down><Right>^QG");
  f.console.then([&] { prompt = f.rows(0, 0); });
  f.console.type("30<Enter>");
  f.console.then([&] { afterJump = lineOf(f.ws()); });
  f.console.type("^QP");
  // The column is checked too, because the jump itself lands in column 0 and a return to the line
  // alone would pass unnoticed.
  f.console.then([&] {
    back = lineOf(f.ws());
    backCol = f.ws().cursorPtr;
  });
  f.console.type("^Q^G");
  f.console.then([&] { again = f.rows(0, 0); });
  f.console.type("<Enter>");
  f.console.then([&] { second = lineOf(f.ws()); });
  f.run("");
  EXPECT_EQ(prompt, "Go to line:");
  EXPECT_EQ(afterJump, 30);
  EXPECT_EQ(back, 2);
  EXPECT_EQ(backCol, 1);
  EXPECT_EQ(again, "Go to line: 30");
  EXPECT_EQ(second, 30);
}

// An answer that is no line number is refused with a message, then asked for
// again with that answer offered for mending.
TEST(GotoLine, RefusesAnAnswerThatIsNoNumber) {
  for (const char* bad : {"abc", "0", "3:", ":4", "-2", "3:4:5", "1e3"}) {
    SCOPED_TRACE(bad);
    EditorFixture f;
    f.load(fortyLines());
    std::string message, asked;
    int line = 0;
    f.console.type("^QG");
    f.console.type(bad);
    f.console.type("<Enter>");
    f.console.then([&] {
      message = f.rows(0, 0);
      EXPECT_EQ(f.attrs(0, 0, 1), "M") << "in the message attribute";
    });
    f.console.type("<Esc>");
    f.console.then([&] { asked = f.rows(0, 0); });
    f.console.type("^A9<Enter>");
    f.console.then([&] { line = lineOf(f.ws()); });
    f.run("");
    EXPECT_EQ(message, "Not a line number (LINE or LINE:COL). Press <ESC>");
    EXPECT_EQ(asked, std::string("Go to line: ") + bad);
    EXPECT_EQ(line, 9);
    // Neither the refusal nor the jump may mark the text as modified.
    EXPECT_FALSE(f.params().modified & 1);
  }
}

}  // namespace
}  // namespace kavrin::engine
