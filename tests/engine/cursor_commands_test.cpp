// Cursor movement within and between lines, from every default key: where
// the cursor ends, and that moving never changes the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script_probe.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using probe::Where;
using testing::crlf;
using testing::EditorFixture;

// Joins n copies of a key script; an n of 0 or less gives an empty string.
std::string repeat(const std::string& keys, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += keys;
  return s;
}

// One row of the movement table. Each entry of keys is tried by itself after the same setup, so
// all of them must end on the same line and column. Both are counted from 0, and the column is a
// screen column: in "a\tb" the b stands in column 8, not 2.
struct Move {
  const char* name;
  std::string text;               // lines separated by '\n'
  std::string setup;              // keys that bring the cursor to the start
  std::vector<std::string> keys;  // the command, once per default key
  int line;                       // where the cursor must end
  int col;
  const char* after = nullptr;  // the text handed back, when not the same
};

// gtest prints a failing parameter through this operator; without it the report would show the
// struct as raw bytes.
std::ostream& operator<<(std::ostream& o, const Move& m) {
  return o << m.name;
}

// Holds no state of its own: the body builds an EditorFixture for each key, so only the table row
// comes from the parameter.
class CursorMove : public ::testing::TestWithParam<Move> {};

TEST_P(CursorMove, EndsOnTheExpectedLineAndColumnWithTheTextUnchanged) {
  const Move& m = GetParam();
  for (const std::string& key : m.keys) {
    // A fresh editor for every key, so the cursor and text left by one binding cannot help or
    // spoil the next.
    EditorFixture f;
    std::string text = crlf(m.text);
    f.load(text);
    Where at;
    f.console.type(m.setup + key);
    // Queued behind the typed keys, so it takes the position once the command has run. Nothing is
    // in the variable until run has played the script, which is why it is read only afterwards.
    probe::record(f, at);
    f.run("");
    EXPECT_EQ(at.line, m.line) << "key " << key;
    EXPECT_EQ(at.col, m.col) << "key " << key;
    EXPECT_EQ(f.text(), m.after ? crlf(m.after) : text) << "key " << key;
    // Checked apart from the text, since a command can set the flag without changing a byte.
    EXPECT_FALSE(f.ed.IsModified()) << "key " << key;
  }
}

// From column 0 of an empty line, 248 steps right reach column 248; the case that uses this
// expects one more step to stay there.
const std::string k248Rights = repeat("^D", 248);

INSTANTIATE_TEST_SUITE_P(
    Moves, CursorMove,
    ::testing::Values(
        Move{"CharLeft", "abc", "<End>", {"<Left>", "^S"}, 0, 2},
        Move{"CharLeftAtColumn0", "abc", "", {"<Left>", "^S"}, 0, 0},
        Move{"CharLeftOverFillerOntoTheTab", "a\tb", "<End><Left>", {"<Left>", "^S"}, 0, 1},
        Move{"CharRight", "abc", "", {"<Right>", "^D"}, 0, 1},
        Move{"CharRightFromTheTabPastItsFiller", "a\tb", "<Right>", {"<Right>", "^D"}, 0, 8},
        Move{"CharRightDoesNotWrap", "ab\ncd", "<End>", {"<Right>", "^D"}, 0, 3},
        Move{"CharRightStopsAtColumn248", "", k248Rights, {"<Right>", "^D"}, 0, 248},
        Move{"WordRightToTheNextWord", "abc def\nghi", "", {"<C-Right>", "^F"}, 0, 4},
        Move{"WordRightFromTheLastWordToTheEnd", "abc def\nghi", "^F", {"<C-Right>", "^F"}, 0, 7},
        Move{"WordRightFromTheEndToTheNextLine", "abc def\nghi", "^F^F", {"<C-Right>", "^F"}, 1, 0},
        Move{"WordRightOverDelimitersAndBlanks", "ab, (cd", "", {"<C-Right>", "^F"}, 0, 5},
        Move{"WordRightOverTabFiller", "ab\tcd", "", {"<C-Right>", "^F"}, 0, 8},
        Move{"WordRightPassesLinesWithoutWords",
             "ab\n   \n,;\n  cd",
             "<End>",
             {"^F"},
             3,
             2},  // the blank line passed keeps its blanks
        Move{"WordRightFromBeyondTheEndOfTheLastLine", "ab", "<End><Right>", {"^F"}, 0, 3},
        Move{"WordRightOntoAnEmptyLastLine", "ab\n\n", "<End>", {"^F"}, 2, 0},
        Move{"WordRightWithinTheLastWordOfTheLastLine", "ab cdef", "^F^D", {"^F"}, 0, 7},
        Move{"WordLeftToTheWordStart", "abc def", "<End>", {"<C-Left>", "^A"}, 0, 4},
        Move{"WordLeftFromInsideAWord", "abc defgh", "<End><Left><Left>", {"^A"}, 0, 4},
        Move{"WordLeftOverDelimiters", "ab, (cd", "<End><Left><Left>", {"^A"}, 0, 0},
        Move{"WordLeftOverTheTab", "ab\tcd", "<End>^A", {"<C-Left>", "^A"}, 0, 0},
        Move{"WordLeftFromColumn0ToTheEndAbove", "abc\ndef", "<Down>", {"<C-Left>", "^A"}, 0, 3},
        Move{"WordLeftFromLeadingBlanks", "abc\n   def", "<Down>^D^D", {"^A"}, 0, 3},
        Move{"WordLeftAtTheStartOfTheText", "abc", "", {"<C-Left>", "^A"}, 0, 0},
        Move{"LineDownKeepsAColumnBeyondTheContent",
             "abcdefghijkl\nab",
             "<End><Left><Left>",
             {"<Down>", "^X"},
             1,
             10},
        Move{"LineDownIntoTabFillerLandsAfterIt", "abcd\n\tx", "^D^D^D", {"<Down>", "^X"}, 1, 8},
        Move{"LineDownOnTheLastLine", "ab\ncd", "<Down>^D", {"<Down>", "^X"}, 1, 1},
        Move{"LineUp", "ab\ncdefgh", "<Down><End>", {"<Up>", "^E"}, 0, 6},
        Move{"LineUpOnTheFirstLine", "ab\ncd", "^D", {"<Up>", "^E"}, 0, 1},
        Move{"LineStart", "abc", "<End>", {"<Home>", "^Q^S"}, 0, 0},
        // Leaving stores the line without its trailing blanks.
        Move{"LineEndIgnoresTrailingBlanks", "abc   \nx", "", {"<End>", "^Q^D"}, 0, 3},
        Move{"LineEndGoesPastATrailingTab", "ab\t\nx", "", {"<End>", "^Q^D"}, 0, 8},
        Move{"LineEndOnAnEmptyLine", "\nx", "^D^D", {"<End>", "^Q^D"}, 0, 0},
        Move{"WindowTop",
             probe::numberedLines(30),
             "<Down><Down><Down>^D",
             {"<C-Home>", "^Q^E"},
             0,
             1},
        Move{"WindowBottom", probe::numberedLines(30), "^D", {"<C-End>", "^Q^X"}, 21, 1},
        Move{"WindowBottomOfAShortText", "a\nb\nc", "", {"<C-End>", "^Q^X"}, 2, 0},
        Move{
            "FileStart", probe::numberedLines(60), "<PgDn><PgDn><End>", {"<C-PgUp>", "^Q^R"}, 0, 0},
        Move{"FileEnd", "ab\ncd", "", {"<C-PgDn>", "^Q^C"}, 1, 2},
        Move{"FileEndOntoTheEmptyLastLine", "ab\ncd\n", "", {"<C-PgDn>", "^Q^C"}, 2, 0},
        Move{"GotoPrevPosAfterFileEnd", "ab\ncd\nef", "^D^Q^C", {"^Q^P"}, 0, 1},
        Move{"GotoPrevPosTwiceAlternates", "ab\ncd\nef", "^D^Q^C^Q^P", {"^Q^P"}, 2, 2}),
    [](const auto& test) { return std::string(test.param.name); });

// Typed characters do not move the position history, and the saved line
// start follows the text when a line before it grows.
TEST(GotoPrevPos, ReturnsToALineThatMovedWithAnEdit) {
  EditorFixture f;
  f.load(crlf("ab\ncd\nef"));
  Where at;
  f.console.type("<Down><Down>^D<C-PgUp>XYZ^Q^P");
  probe::record(f, at);
  f.run("");
  EXPECT_EQ(at.line, 2);
  EXPECT_EQ(at.col, 1);
  EXPECT_EQ(f.text(), crlf("XYZab\ncd\nef"));
}

// The MarkWord cases: the cursor ends on the word's first character and the
// block covers the word (the marks are set through BlockBegin and BlockEnd).
struct MarkCase {
  // The offsets count bytes of the CRLF text from 0, and end is one past the word's last
  // character: "defg" in "abc defg" is 4 to 8.
  const char* name;
  const char* text;
  const char* setup;
  int col;
  int begin, end;  // block offsets in the text
};

// Lets gtest name the case in a failure report instead of dumping its bytes.
std::ostream& operator<<(std::ostream& o, const MarkCase& m) {
  return o << m.name;
}

class MarkWordTest : public ::testing::TestWithParam<MarkCase> {};

// The command is added to the setup keys, then the cursor, both marks and the flags are compared.
// Marking a word sets the block but must leave the file unmodified.
TEST_P(MarkWordTest, MarksTheWordAtOrBeforeTheCursor) {
  const MarkCase& m = GetParam();
  EditorFixture f;
  f.load(crlf(m.text));
  Where at;
  f.console.type(std::string(m.setup) + "^K^T");
  probe::record(f, at);
  f.run("");
  EXPECT_EQ(at.col, m.col);
  EXPECT_EQ(f.params().blockBegin.value(), m.begin);
  EXPECT_EQ(f.params().blockEnd.value(), m.end);
  // The marks could be right while the block stays hidden, so the bit that shows it is checked
  // too.
  EXPECT_TRUE(f.params().modeFlags & mode::kBlockShown);
  EXPECT_FALSE(f.ed.IsModified());
}

// On the blank at column 3 the word before it is taken, giving 0 to 3 and moving the cursor back
// to 0. Beyond the end, <End>^D^D stands in column 10 and still finds "defg". From the empty line
// the search goes up to "cd", at 3 to 5 in the line above. In "ab(cd)" the brackets stay outside
// the block.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkWordTest,
    ::testing::Values(MarkCase{"InsideTheSecondWord", "abc defg", "^D^D^D^D^D^D", 4, 4, 8},
                      MarkCase{"OnTheBlankBetween", "abc defg", "^D^D^D", 0, 0, 3},
                      MarkCase{"OnTheFirstLetter", "abc defg", "^D^D^D^D", 4, 4, 8},
                      MarkCase{"BeyondTheEnd", "abc defg", "<End>^D^D", 4, 4, 8},
                      MarkCase{"WordBeforeAPunctuationMark", "ab(cd)", "^D^D^D", 3, 3, 5},
                      MarkCase{"EmptyLineMarksTheLastWordAbove", "ab cd\n", "<Down>", 3, 3, 5}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kavrin::engine
