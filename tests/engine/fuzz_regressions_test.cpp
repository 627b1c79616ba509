// Faults that the fuzz and soak runs found, each kept as the smallest case
// that shows it and named for the fault.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_fixture.h"

namespace kavrin::testing {
namespace {

using namespace std::string_literals;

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

}  // namespace
}  // namespace kavrin::testing
