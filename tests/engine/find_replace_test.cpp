// Find and RepeatFind: the options and the count, the range, the three ways
// of comparing, the whole-word test, the bounds of a scan and the message.
#include "engine/commands/find_replace.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/workspace.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

// Exactly 36 characters long, the length to which the tests cut row 0 before comparing, so a
// change of wording must also change every substr(0, 36).
constexpr const char* kNotFound = "Search string not found. Press <ESC>";

// The block marks come last and default to 0, so that only the cases that search a block have to
// give them.
struct FindCase {
  const char* what;
  std::string text;
  int cursor;           // offset of the cursor before the search
  std::string pattern;  // in key notation
  std::string options;
  // A forward search leaves the cursor behind the occurrence, a backward one on its first
  // character: in "abc abc" from offset 4, forward gives 4 + 3 = 7 and backward gives 0.
  int expected;  // offset of the cursor afterwards
  bool message;  // whether "Search string not found" is shown
  int blockBegin = 0;
  int blockEnd = 0;
};

void runFind(const FindCase& c) {
  SCOPED_TRACE(c.what);
  EditorFixture f;
  f.load(c.text);
  f.params().cursorOffset = static_cast<uint16_t>(c.cursor);
  f.params().blockBegin = TextPos(c.blockBegin);
  f.params().blockEnd = TextPos(c.blockEnd);
  std::string shown;
  f.console.type("^QF" + c.pattern + "<Enter>" + c.options + "<Enter>");
  if (c.message) {
    // The row has to be read between the search and the Esc that dismisses the message.
    f.console.then([&] { shown = f.row(0); });
    f.console.type("<Esc>");
  }
  f.run("");
  EXPECT_EQ(f.params().cursorOffset, c.expected);
  if (c.message) {
    EXPECT_EQ(shown.substr(0, 36), kNotFound);
  }
}

TEST(Find, DirectionAndStart) {
  // Backwards, only the first character of an occurrence must lie before the cursor. From offset 5
  // the occurrence at 4 counts although it ends at 7; from offset 4 it does not, and the one at 0
  // is found.
  const FindCase cases[] = {
      {"forward from an occurrence's first character finds it", "abc abc", 4, "abc", "", 7, false},
      {"backwards from there finds the one before", "abc abc", 4, "abc", "B", 0, false},
      {"backwards from the first finds nothing", "abc abc", 0, "abc", "b", 0, true},
      {"a backward occurrence may reach past the cursor", "abc abc", 5, "abc", "B", 4, false},
      {"forward never finds the final line break", "abc", 0, "^P^M", "", 0, true},
      {"an occurrence must end inside the text", "abc", 0, "abcd", "", 0, true},
      {"backwards too", "ab", 2, "abc", "B", 2, true},
  };
  for (const auto& c : cases) runFind(c);
}

// Near the end of a full workspace every comparison must stop at the text's
// end, backwards as well as forward (the sanitizer build sees a stray read).
TEST(Find, ComparisonsStayInsideAFullText) {
  std::string text;
  while (text.size() < kTextLimit) text += std::string(60, 'a') + "\r\n";
  // Fixes the length at 64380 whatever kTextLimit is; the fill character is used only if the loop
  // stopped short of that.
  text.resize(64380, 'a');
  // The text holds no b, so a comparison with a run of a's fails only at the pattern's 30th byte.
  // That makes each comparison reach as far as it can, which is what could carry it past the end.
  const std::string pattern = std::string(29, 'a') + "b";
  const FindCase cases[] = {
      {"forward", text, 64000, pattern, "", 64000, true},
      {"backwards", text, 64380, pattern, "B", 64380, true},
      {"sounds like, backwards", text, 64380, pattern, "SB", 64380, true},
      {"ignoring case, backwards", text, 64380, pattern, "UB", 64380, true},
  };
  for (const auto& c : cases) runFind(c);
}

TEST(Find, CountGlobalAndLocal) {
  const std::string t = "x x x x x";  // occurrences at 0, 2, 4, 6, 8
  // Without G or L the count decides: 65539 - 65536 = 3, so the third x, at 4, leaves the cursor
  // at 5. With G or L the scan passes all occurrences in its range and shows no message, even when
  // there are none. The cursor then stays where the scan began: at 7 for the block from 7 to 2,
  // and at the block's end, 2, for the backward search for "abc".
  const FindCase cases[] = {
      {"no count finds the first", t, 0, "x", "", 1, false},
      {"count 0 means 1", t, 0, "x", "0", 1, false},
      {"count 3", t, 0, "x", "3", 5, false},
      {"the count wraps at 16 bits", t, 0, "x", "65539", 5, false},
      {"too few: behind the last, with the message", t, 0, "x", "9", 9, true},
      {"G starts at the text start and ignores the count", t, 9, "x", "1G", 9, false},
      {"GB ends on the first occurrence's start", t, 0, "x", "GB", 0, false},
      {"without G the same search finds nothing", t, 0, "x", "B", 0, true},
      {"L searches the block", t, 0, "x", "L", 7, false, 2, 7},
      {"GL searches the block", t, 0, "x", "GL", 7, false, 2, 7},
      {"LG searches the block", t, 0, "x", "LG", 7, false, 2, 7},
      {"option letters in lower case", t, 0, "x", "lg", 7, false, 2, 7},
      {"LB ends on the block's first occurrence", t, 9, "x", "LB", 2, false, 2, 7},
      {"an inverted block holds nothing", t, 0, "x", "L", 7, false, 7, 2},
      {"an occurrence must end inside the block", "abcd", 0, "abc", "LB", 2, false, 0, 2},
      {"block marks beyond the text are held inside it", t, 0, "x", "L", 9, false, 0, 500},
  };
  for (const auto& c : cases) runFind(c);
}

TEST(Find, CaseAndWholeWords) {
  // In ASCII, @ (40h) and the backquote (60h) differ by 20h, just as A and a do, so folding case
  // by that bit alone would make them equal. For W, "other then the." has candidates at 1, 6 and
  // 11; only the last stands alone, and 11 + 3 = 14.
  const FindCase cases[] = {
      {"U finds other cases", "xabc", 0, "ABC", "U", 4, false},
      {"without U it does not", "xabc", 0, "ABC", "", 0, true},
      {"@ never matches a backquote", "`x @x", 0, "@x", "U", 5, false},
      {"not even as the only candidate", "`x", 0, "@x", "U", 0, true},
      {"W passes over parts of words", "other then the.", 0, "the", "W", 14, false},
      {"W finds a word at a line start", "other\r\nthe end", 0, "the", "W", 10, false},
      {"a digit is part of a word", "the1 the", 0, "the", "w", 8, false},
      {"W and U together", "THEN The", 0, "the", "WU", 8, false},
  };
  for (const auto& c : cases) runFind(c);
}

TEST(Find, SoundsLike) {
  // Words match when their sound codes agree, so the length found can differ from the pattern's:
  // Smith has five letters, but the cursor lands behind the six of Smythe. Robert and Rupert both
  // give 6, 1, 6, 3, while Rubin has a 5 after the 1.
  const FindCase cases[] = {
      {"Robert finds Rupert", "Rupert", 0, "Robert", "S", 6, false},
      {"in either case", "rupert", 0, "Robert", "S", 6, false},
      {"Robert does not find Rubin", "Rubin", 0, "Robert", "S", 0, true},
      {"Smith finds Smythe as a whole word", "Smythe, x", 0, "Smith", "S", 6, false},
      {"up to the end of the text", "Smythe", 0, "Smith", "S", 6, false},
      {"Lee does not find Leigh", "Leigh", 0, "Lee", "S", 0, true},
      {"all digits share one code", "R2D2 R2D", 0, "R3D3", "S", 4, false},
  };
  for (const auto& c : cases) runFind(c);
}

// An empty pattern occurs nowhere: the search ends at once, with G as well.
TEST(Find, AnEmptyPatternIsNeverFound) {
  // G and L still move the cursor to the start of their range, 0 and 1 here, and show no message;
  // the other two cases leave it at 3.
  const FindCase cases[] = {
      {"alone", "abcdef", 3, "", "", 3, true},
      {"with a count", "abcdef", 3, "", "3", 3, true},
      {"with G", "abcdef", 3, "", "G", 0, false},
      {"with L", "abcdef", 3, "", "L", 1, false, 1, 4},
  };
  for (const auto& c : cases) runFind(c);
}

// A cursor in the blanks behind its line's end searches from the line's end:
// forward from its CR, backwards from its last character, and when nothing
// is found it comes back to the line's end.
TEST(Find, FromBeyondTheLineEndStartsAtTheLineEnd) {
  // FindCase does not fit here, because it places the cursor by text offset and a column behind
  // the line's end has none of its own; keys must move it there.
  struct Case {
    const char* what;
    std::string pattern, options;
    int expected;
    bool message;
  };
  // The CR is at 3 and the second line starts at 5, so finding its first d gives 6.
  const Case cases[] = {
      {"forward", "d", "", 6, false},
      {"backwards", "c", "B", 2, false},
      {"not found", "zz", "", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.load(crlf("abc\ndef d"));
    std::string shown;
    f.console.type("<End><Right><Right><Right><Right><Right>");  // column 8 of "abc"
    f.console.type("^QF" + c.pattern + "<Enter>" + c.options + "<Enter>");
    if (c.message) {
      f.console.then([&] { shown = f.row(0); });
      f.console.type("<Esc>");
    }
    f.run("");
    EXPECT_EQ(f.params().cursorOffset, c.expected);
    // Without a message both sides are empty strings, so only the "not found" case really compares
    // the row.
    EXPECT_EQ(shown.substr(0, c.message ? 36 : 0), c.message ? kNotFound : "");
  }
}

TEST(RepeatFind, GoesOnWithTheSameTextAndOptions) {
  EditorFixture f;
  f.load("x x x");
  std::string visits;
  // Queues a reading of the cursor between the keys typed before and after it; the offsets are
  // collected while f.run plays the keys.
  auto visit = [&] { f.console.then([&] { visits += std::to_string(f.cursorOffset()) + " "; }); };
  f.console.type("^QFx<Enter><Enter>");
  visit();
  f.console.type("^L");
  visit();
  f.console.type("^L");
  visit();
  // No x is left after offset 5, so this repeat only brings up the message, which Esc dismisses,
  // and the cursor stays.
  f.console.type("^L<Esc>");
  visit();
  f.console.type("<End>^QFx<Enter>b<Enter>");
  visit();
  f.console.type("^L");
  visit();
  f.console.type("^L");
  visit();
  f.run("");
  EXPECT_EQ(visits, "1 3 5 5 4 2 0 ");
}

TEST(RepeatFind, FindClearsTheOptionsThatRepeatFindKeeps) {
  EditorFixture f;
  f.load("abc abc");
  std::string shown;
  // No cursor offset is negative, so the check also fails if the callback never runs.
  int afterRepeat = -1;
  // Reaching 7 needs U twice: Find stops at 3, and ^L matches ABC with the second abc only if the
  // option was kept.
  f.console.type("^QFABC<Enter>U<Enter>^L");
  f.console.then([&] { afterRepeat = f.cursorOffset(); });
  f.console.type("<Home>^QF<Enter><BS><Enter>");
  f.console.then([&] { shown = f.row(0); });
  f.run("<Esc>");
  EXPECT_EQ(afterRepeat, 7);
  EXPECT_EQ(shown.substr(0, 36), kNotFound);
}

TEST(Find, AsksForTheTextAndTheOptionsInTurn) {
  EditorFixture f;
  f.load("abc");
  std::string first, second;
  f.console.type("^QF");
  f.console.then([&] { first = f.row(0); });
  f.console.type("b<Enter>");
  f.console.then([&] { second = f.row(0); });
  f.console.type("<Enter>");
  f.run("");
  EXPECT_EQ(first.substr(0, 7), "Find:  ");
  EXPECT_EQ(second.substr(0, 10), "Options:  ");
  EXPECT_EQ(f.params().cursorOffset, 2);
}

// Byte classes: the sound code in the low four bits, 10h letter, 20h capital,
// 40h digit, 80h blank.
TEST(CharClassTable, HoldsTheClassesAndSoundCodes) {
  const char* letterCodes = "01230120022455010623010202";
  for (int b = 0; b < 256; ++b) {
    // The default must come first, since the tests below overwrite it for the bytes they cover.
    int expected = 0x08;  // punctuation
    if (b < 0x20 || b >= 0x80) expected = 0x09;
    if (b == 0x20) expected = 0x88;
    // All digits have sound code 7, which is why R3D3 finds R2D2 in the sounds-like search.
    if (b >= '0' && b <= '9') expected = 0x47;
    // Both cases of a letter share the sound code and differ only in the capital bit: R is 36h and
    // r is 16h.
    if (b >= 'A' && b <= 'Z') expected = 0x30 + (letterCodes[b - 'A'] - '0');
    if (b >= 'a' && b <= 'z') expected = 0x10 + (letterCodes[b - 'a'] - '0');
    EXPECT_EQ(CharClassTable[b], expected) << "byte " << b;
  }
}

}  // namespace
}  // namespace kavrin::engine
