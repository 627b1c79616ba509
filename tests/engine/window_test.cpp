// How text is drawn in the window: tabs, control characters, hidden bytes,
// long lines, blank rows; and paging through a full text.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/base/workspace.h"
#include "engine/text/text_store.h"
#include "support/editor_fixture.h"
#include "support/screen_grid.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

constexpr uint8_t kNormal = 0x0E, kStatusAttr = 0x07;

TEST(TextDisplay, TabsControlCharactersAndHiddenBytes) {
  EditorFixture f;
  std::string text = crlf("top\n");
  text +=
      "ab\tc\x01"
      "d\xFF\x7F\r\n";                      // TAB to column 8, ^A, FF, DEL
  text += std::string("e\0f", 3) + "\r\n";  // NUL in the text
  text += "lone\rhidden\r\n";               // bytes after a lone CR stay hidden
  text += "bare\nlf\r\n";                   // a LF without CR shows as J
  f.load(text);
  f.run("");
  // Rows are drawn up to a CR, so the row of "bare" runs on over its bare LF;
  // the next row is the line after that LF, as the cursor counts lines.
  EXPECT_EQ(f.rows(1, 8), "top\nab      cAd\x01\x7F\ne@f\nlone\nbareJlf\nlf\n\n");
  // Control characters, the NUL's @ and the bare LF's J are drawn in the
  // status attribute (S); FF shows as the character 1 in the normal one.
  // Rows below the text are blank in the normal attribute.
  const testing::AttrLegend legend{{{kNormal, '.'}, {kStatusAttr, 'S'}}, '?'};
  EXPECT_EQ(testing::attrRows(f.console.screen(), 1, 8, legend, 0, 14),
            "..............\n"
            ".........S....\n"
            ".S............\n"
            "..............\n"
            "....S.........\n"
            "..............\n"
            "..............\n"
            "..............");
  EXPECT_EQ(f.text(), text);
}

TEST(TextDisplay, LongLinesAreCutBeforeTheLastColumn) {
  EditorFixture f;
  std::string line(100, 'x');
  line[78] = 'y';
  line[79] = 'z';
  f.load(crlf("first\n" + line + "\n"));
  f.run("");
  EXPECT_EQ(f.row(2), std::string(78, 'x') + "y ");
}

TEST(TextDisplay, RowsAfterTheLastLineAreBlankAndAFinalCrLfShowsAnEmptyLine) {
  EditorFixture f;
  f.load(crlf("one\ntwo\n"));
  f.run("");
  EXPECT_EQ(f.rows(1, 4), "one\ntwo\n\n");
  // The extra empty line disappears when the text is handed back.
  EXPECT_EQ(f.text(), crlf("one\ntwo\n"));
}

// Every row of the window, drawn for a view starting at line `top` of the
// generated text, must show that line cut to 79 columns.
TEST(TextDisplay, PagingThroughAFullTextDrawsEveryRowRight) {
  EditorFixture f;
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; text.size() < kTextLimit - 120; ++i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Line %05d:", i);
    std::string l = buf + std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    lines.push_back(l);
    text += l + "\r\n";
  }
  text.resize(64380, '.');  // the last line fills the text area exactly
  lines.push_back(text.substr(text.rfind('\n') + 1));
  f.load(text);
  auto expectView = [&](size_t firstLine) {
    for (int r = 1; r <= 23; ++r) {
      size_t i = firstLine + static_cast<size_t>(r) - 1;
      std::string want = i < lines.size() ? lines[i].substr(0, 79) : "";
      want.resize(80, ' ');
      ASSERT_EQ(f.row(r), want) << "row " << r << " of view at line " << firstLine;
    }
  };
  std::vector<size_t> targets = {0, 22, 23, 500, 499, 1000, lines.size() - 1, 3};
  for (size_t target : targets) {
    f.console.then([&f, &lines, target] {
      Workspace& w = f.ws();
      TextPos p = w.textStart();
      for (size_t i = 0; i < target; ++i) p = static_cast<TextPos>(p + lines[i].size() + 2);
      gotoTextPos(w, p);
    });
    f.console.type("<F2>");  // bound nowhere: lets the loop redraw
    f.console.then([&f, &expectView, target] {
      // The view shows the target line on the row the tracking chose.
      Workspace& w = f.ws();
      size_t first = target + 1 - w.cursorRow;
      expectView(first);
    });
  }
  f.run("");
  EXPECT_EQ(f.text().size(), size_t{kTextLimit});
}

}  // namespace
}  // namespace kavrin::engine
