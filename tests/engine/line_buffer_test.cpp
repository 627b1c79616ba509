// Loading, storing and typing into the current line, and the room checks of
// the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/screen/window.h"
#include "engine/text/text_store.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using namespace std::string_literals;
using testing::crlf;
using testing::EditorFixture;

// Puts the cursor on column `col` of the current line, as a command would.
void toColumn(EditorFixture& f, int col) {
  f.console.then([&f, col] {
    f.ws().cursorPtr = col;
    trackColumn(f.ws(), col);
  });
}

// Visits line `n` (0-based) through gotoTextPos, as a command would.
void visitLine(EditorFixture& f, int n) {
  f.console.then([&f, n] {
    Workspace& w = f.ws();
    TextPos p = w.textStart();
    for (int i = 0; i < n; ++i) p = static_cast<TextPos>(*nextLineStart(w, p));
    gotoTextPos(w, p);
  });
  f.console.type("<F2>");
}

// One text, every line visited once: only resting on the lines, and editing
// each of them (a character typed and taken away again).
TEST(LineStore, ALineIsWrittenBackOnlyWhenEditedAndThenKeepsItsNulsAndTabs) {
  std::string text = "keep   \r\n";          // trailing blanks
  text += "tab\t\r\n";                       // a trailing TAB
  text += std::string("n\0ul", 4) + "\r\n";  // a NUL from the file
  text += "bare\n";                          // a bare LF
  text += "lone\rhidden\r\n";                // bytes hidden behind a CR
  text += "    \r\n";                        // blanks only
  text += "end";
  struct Visit {
    const char* how;
    std::string keys;  // typed on each line
    std::string want;
    bool modified;
  };
  const Visit visits[] = {
      {"resting on each line", "", text, false},
      {"editing each line", "x<BS>", "keep\r\ntab\t\r\nn\0ul\r\nbare\r\nlone\rhidden\r\n\r\nend"s,
       true},
  };
  for (const Visit& v : visits) {
    EditorFixture f;
    f.load(text);
    for (int n : {1, 2, 3, 4, 5, 6, 0}) {
      visitLine(f, n);
      f.console.type(v.keys);
    }
    f.run("");
    EXPECT_EQ(f.text(), v.want) << v.how;
    EXPECT_EQ(f.params().modified != 0, v.modified) << v.how;
  }
}

// A NUL from the file is written back wherever the edit is made: before it,
// after it, and with the line's TAB filler recomputed around it.
TEST(LineStore, AnEditedLineKeepsItsNulBytes) {
  struct Case {
    std::string text, keys, want;
  };
  const Case cases[] = {
      {"a\0b"s, "X", "Xa\0b"s},                  // typed at the start
      {"a\0b"s, "<End>X", "a\0bX"s},             // typed at the end
      {"a\0b"s, "<End><BS>", "a\0"s},            // the byte after it deleted
      {"a\0b"s, "<Del>", "\0b"s},                // the byte before it deleted
      {"\t\0x"s, "<End><BS><Home>Y", "Y\t\0"s},  // TAB filler shrinks, the NUL stays
      {"ab\0"s, "^Q^YZ", "Z"s},                  // deleted with the rest of the line
      {"x\0 \0  "s, "<End>y", "x\0 \0y"s},       // trailing blanks still go
      // A full line refuses the character (with a bell) rather than make
      // room by dropping its NUL.
      {"a\0"s + std::string(246, 'b'), "X", "a\0"s + std::string(246, 'b')},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    f.load(c.text);
    f.run(c.keys);
    EXPECT_EQ(f.text(), c.want) << ::testing::PrintToString(c.text) << " " << c.keys;
  }
}

TEST(LineStore, TypingInsertsAndOverwritesAndFillsTheGapWithBlanks) {
  EditorFixture f;
  f.load("abc\r\n");
  toColumn(f, 1);
  f.run("XY");
  EXPECT_EQ(f.text(), "aXYbc\r\n");
  EXPECT_EQ(f.params().modified & 1, 1);

  EditorFixture g;
  g.load("abc\r\n", 0);  // overwrite mode
  g.run("XY");
  EXPECT_EQ(g.text(), "XYc\r\n");

  EditorFixture h;
  h.load("abcde\r\n");
  toColumn(h, 20);
  h.run("x");
  EXPECT_EQ(h.text(), "abcde" + std::string(15, ' ') + "x\r\n");
}

TEST(LineStore, TypingBeforeATabKeepsTheTextAfterItInPlace) {
  EditorFixture f;
  f.load("a\tb\r\n");
  toColumn(f, 1);
  f.console.type("XY");
  f.console.then([&f] { EXPECT_EQ(f.row(1).substr(0, 10), "aXY     b "); });
  f.run("");
  EXPECT_EQ(f.text(), "aXY\tb\r\n");
}

TEST(LineStore, TheLastColumnsRefuseTypingWithABell) {
  EditorFixture f;
  f.load(std::string(247, 'a') + "\r\n");
  toColumn(f, 247);
  f.run("bc");
  EXPECT_EQ(f.text(), std::string(247, 'a') + "b\r\n");
  EXPECT_EQ(f.console.bells(), 1);
}

TEST(LineStore, ALineOf248ColumnsLoadsAndOneOf249IsSplitAfter242) {
  EditorFixture f;
  std::string fits(248, 'f');
  std::string longer;
  for (int i = 0; i < 249; ++i) longer += static_cast<char>('a' + i % 26);
  f.load(fits + "\r\n" + longer + "\r\n");
  visitLine(f, 1);
  f.console.then([&f] {
    EXPECT_NE(f.row(0).find("Line too long - CR inserted. Press <ESC>"), std::string::npos);
  });
  f.console.type("x<Esc>");  // only Esc confirms
  f.run("");
  EXPECT_EQ(f.text(), fits + "\r\n" + longer.substr(0, 242) + "\r\n" + longer.substr(242) + "\r\n");
}

// The exit dialogue says how many lines a save writes split: those the
// cursor reached, counted until the next reset; a long line never reached
// stays whole.
TEST(LineStore, SplitsOfOverLongLinesAreCountedUntilTheNextReset) {
  EditorFixture f;
  const std::string never = std::string(300, 'c') + "\r\n";
  f.load(std::string(249, 'a') + "\r\nx\r\n" + std::string(260, 'b') + "\n" + never);
  f.run("<Esc><Down><Down><Down><Esc>");  // Esc: past "Line too long - CR inserted"
  EXPECT_EQ(f.ed.SplitLineCount(), 2);
  EXPECT_TRUE(f.text().ends_with("\n" + never)) << "a line the cursor never reached was split";
  f.ed.Reset();
  EXPECT_EQ(f.ed.SplitLineCount(), 0);
}

// Loading an over-long line puts a CR LF in front of the byte in column 242.
// What marked that byte follows it into the remainder: a block that began
// there still holds the same bytes (deleting it leaves the break), and an
// error place there brings the cursor to it, not to the first part's end.
TEST(LineStore, MarksOnTheByteWhereALongLineSplitsFollowIt) {
  const std::string a(242, 'a'), b(8, 'b'), c(10, 'c');
  const std::string text = "x\r\n" + a + b + c + "\r\n";
  const uint16_t split = 3 + 242;
  {
    EditorFixture f;
    f.load(text, mode::kInsert | mode::kBlockShown);
    f.params().blockBegin = TextPos(split);
    f.params().blockEnd = TextPos(split + 8);
    f.run("<Down><Esc>^K^Y");  // Esc: past "Line too long - CR inserted"
    EXPECT_EQ(f.text(), "x\r\n" + a + "\r\n" + c + "\r\n");
  }
  {
    EditorFixture f;
    f.load(text);
    uint8_t list[] = {1, split & 0xFF, split >> 8, 1, 0, 0, 0};
    f.params().errorList = list;
    f.run("<Alt-X><Esc>!");
    EXPECT_EQ(f.text(), "x\r\n" + a + "\r\n!" + b + c + "\r\n");
    EXPECT_EQ(list[1] | list[2] << 8, split + 2) << "the place moved with its byte";
  }
}

TEST(LineStore, ATabBeforeTheSplitColumnStaysWholeInTheFirstPart) {
  EditorFixture f;
  std::string line = std::string(240, 'a') + "\t" + std::string(20, 'b');
  f.load("x\r\n" + line + "\r\n");
  visitLine(f, 1);
  f.run("<Esc>");
  EXPECT_EQ(f.text(), "x\r\n" + std::string(240, 'a') + "\t\r\n" + std::string(20, 'b') + "\r\n");
}

// Lines of up to 50 bytes, CR LF included, `bytes` in all.
std::string linesOf(size_t bytes) {
  std::string t;
  while (t.size() < bytes) {
    size_t n = std::min<size_t>(50, bytes - t.size());
    if (n < 2) n = 2;
    t += std::string(n - 2, 'a') + "\r\n";
  }
  return t;
}

// A workspace with 876 bytes of text area: room checks at its end.
struct SmallText {
  EditorFixture f;
  std::string start;
  explicit SmallText(size_t textBytes) : start(linesOf(textBytes)) {
    f.workspaceSize = 2000;
    f.load(start);
  }
};

TEST(LineStore, RoomWarningsAtTheEndOfTheTextArea) {
  // spaceEnd is 876; the run start adds the final CR, typing one character
  // and storing the line adds one more byte.
  for (auto [bytes, warning] : std::vector<std::pair<size_t, const char*>>{
           {374, nullptr}, {375, "WARNING: 499 byte(s) left"}, {874, "WARNING: 0 byte(s) left"}}) {
    SmallText s(bytes);
    s.f.console.type("x");
    visitLine(s.f, 1);                          // stores the grown line
    s.f.console.then([&s, warning = warning] {  // clang 14 cannot capture a binding
      std::string row = s.f.row(0);
      if (warning) {
        EXPECT_EQ(row.substr(0, std::string(warning).size()), warning);
        const std::string all(std::string(warning).size(), 'M');  // the message attribute
        EXPECT_EQ(s.f.attrs(0, 0, static_cast<int>(all.size())), all);
      } else {
        EXPECT_EQ(row.find("WARNING"), std::string::npos) << row;
      }
    });
    s.f.run("");
    EXPECT_EQ(s.f.text().size(), bytes + 1) << bytes;
  }
}

TEST(LineStore, NoRoomAbandonsTheCommandAndKeepsTheEdits) {
  SmallText s(875);
  s.f.console.type("x");
  visitLine(s.f, 1);  // the store fails: the line stays with its edit
  s.f.console.then([&s] {
    EXPECT_NE(s.f.row(0).find("ERROR: Out of space. Press <ESC>"), std::string::npos);
    EXPECT_EQ(s.f.ws().lineBuffer[0], 'x');
  });
  s.f.console.type("<Esc>");
  s.f.console.then([&s] {
    // Still on the first line, which still holds the typed character.
    EXPECT_EQ(s.f.ws().lineStart, s.f.ws().textStart());
    EXPECT_EQ(s.f.ws().lineBuffer[0], 'x');
    // Undo by hand, so that the run can end.
    uint8_t* lb = s.f.ws().lineBuffer;
    std::memmove(lb, lb + 1, 249);
    lb[249] = ' ';
  });
  s.f.run("<Esc>");
  EXPECT_EQ(s.f.text(), s.start);
}

TEST(LineStore, AnOverLongLineInAFullTextIsShownWholeAndCannotBeEdited) {
  EditorFixture f;
  f.workspaceSize = 2000;
  std::string longer(300, 'q');
  f.load("x\r\n" + longer + "\r\n" + std::string(876 - 307, 'z'));
  visitLine(f, 1);
  f.console.type("<Esc>");  // "Line too long": no room to split
  f.console.type("k");      // editing it is refused
  f.console.then([&f] { EXPECT_NE(f.row(0).find("ERROR: Out of space"), std::string::npos); });
  f.console.type("<Esc>");
  visitLine(f, 0);
  f.run("");
  EXPECT_EQ(f.text(), "x\r\n" + longer + "\r\n" + std::string(876 - 307, 'z'));
  EXPECT_EQ(f.params().modified, 0);
}

}  // namespace
}  // namespace kavrin::engine

namespace kavrin::engine {
namespace {

TEST(LineStore, ALineWithATypedCrOrNulIsRedrawnFromTheTextOnceLeft) {
  EditorFixture f;
  f.load(std::string("abcd\r\nx\0y\r\nnext\r\n", 17));
  f.console.type("<Right><Right>^P^M<Down>");
  f.console.then([&f] { EXPECT_EQ(f.rows(1, 3), "ab\nx y\nnext"); });
  f.console.type("<Down>");  // the text's row shows the NUL, which stays
  f.console.then([&f] { EXPECT_EQ(f.rows(1, 3), "ab\nx@y\nnext"); });
  f.run("");
  EXPECT_EQ(f.text(), std::string("ab\rcd\r\nx\0y\r\nnext\r\n", 18));
}

}  // namespace
}  // namespace kavrin::engine
