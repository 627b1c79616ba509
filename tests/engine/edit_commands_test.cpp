// Character and line editing from every default key: the text handed back,
// where the cursor ends, the modified flag, and the window after the edit;
// and what a typed character does in each form of file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "key_script_probe.h"
#include "support/editor_fixture.h"
#include "support/map_texts.h"

namespace kavrin::engine {
namespace {

using probe::Where;
using testing::crlf;
using testing::EditorFixture;

struct Edit {
  const char* name;
  std::string text;               // lines separated by '\n'
  std::string setup;              // keys before the command
  std::vector<std::string> keys;  // the command (and what follows), once per default key
  std::string after;              // the text handed back
  int offset;                     // the cursor's offset when the run ends
};

std::ostream& operator<<(std::ostream& o, const Edit& e) {
  return o << e.name;
}

class EditCase : public ::testing::TestWithParam<Edit> {};

TEST_P(EditCase, GivesTheExpectedTextAndCursor) {
  const Edit& e = GetParam();
  for (const std::string& key : e.keys) {
    EditorFixture f;
    f.load(crlf(e.text));
    f.run(e.setup + key);
    EXPECT_EQ(f.text(), crlf(e.after)) << "key " << key;
    EXPECT_EQ(f.params().cursorOffset, e.offset) << "key " << key;
    EXPECT_TRUE(f.ed.IsModified()) << "key " << key;
    probe::expectViewOfText(f, "key " + key);
  }
}

std::string a(int n) {
  return std::string(static_cast<size_t>(n), 'a');
}

const std::string k20Rights = "^D^D^D^D^D^D^D^D^D^D^D^D^D^D^D^D^D^D^D^D";

INSTANTIATE_TEST_SUITE_P(
    Cases, EditCase,
    ::testing::Values(
        // Typed characters and LiteralChar.
        Edit{"InsertBeforeAWideTabKeepsTheTextAfterIt", "ab\tcd", "^D^D", {"X"}, "abX\tcd", 3},
        Edit{"OverwriteOnATabRemovesIt", "ab\tcd", "^D^D", {"<Ins>X", "^VX"}, "abXcd", 3},
        Edit{"TypingBeyondTheContentFillsWithBlanks",
             "abcde\n" + std::string(25, 'x'),
             "<Down>" + k20Rights + "<Up>",
             {"Z"},
             "abcde               Z\n" + std::string(25, 'x'),
             21},
        // A character that would push the end of a full line off its last
        // column is refused; one that a TAB after it absorbs goes in.
        Edit{"TypingIntoAFullLineIsRefused", a(247) + "Z", "", {"X"}, a(247) + "Z", 0},
        Edit{"ATabAfterTheCursorAbsorbsItInAFullLine",
             "ab\t" + a(240),
             "",
             {"X"},
             "Xab\t" + a(240),
             1},
        Edit{"ATabThatWouldWidenAFullLineIsRefused", a(247), "^O^T", {"^I"}, a(247), 0},
        // The 0 of an extended key takes a column until the line is reflowed;
        // its scan code (F1's is ';') then comes as a key of its own.
        Edit{"ALiteralExtendedKeyInAFullLineIsRefused",
             a(247) + "Z",
             "",
             {"^P<F1>"},
             a(247) + "Z",
             0},
        Edit{"LiteralControlCharacter", "ab", "", {"^P^A"}, "\001ab", 1},
        Edit{"LiteralExtendedKeyEntersItsScanCode", "ab", "", {"^P<Left>"}, "aKb", 2},
        // A typed LF makes the first line a bare LF; the line below must still reach it.
        Edit{"UpOntoAFirstLineEndedByABareLf",
             "ab\ncd",
             "^P^J<Down>",
             {"<Up>x", "^Ex"},
             " x\nab\ncd",
             2},
        // NewLine in insert mode, with and without auto-indent.
        Edit{"NewLineAtColumn0", "ab", "", {"<Enter>", "^M"}, "\nab", 2},
        Edit{"NewLineSplitsAtTheCursor", "abcd\nef", "^D^D", {"<Enter>", "^M"}, "ab\ncd\nef", 4},
        Edit{"NewLineBeyondTheContent", "ab\ncd", "<End>^D^D", {"<Enter>"}, "ab\n\ncd", 4},
        // The part before the break is an edited line: the blanks before the
        // cursor are its trailing blanks.
        Edit{"NewLineAfterBlanks", "ab   cd", "<End>^S^S", {"<Enter>", "^M"}, "ab\ncd", 4},
        Edit{"AutoIndentAfterBlanks", "    ab", "<End>^Q^I", {"<Enter>x"}, "    ab\n    x", 13},
        Edit{"AutoIndentAfterATabGivesNone", "\tab", "<End>^Q^I", {"<Enter>x"}, "\tab\nx", 6},
        Edit{"AutoIndentKeepsTheNewLinesOwnBlanks",
             "  a  b",
             "^D^D^D^Q^I",
             {"<Enter>"},
             "  a\n    b",
             7},
        Edit{"AutoIndentAfterAnEmptyLineGivesNone",
             "  ab\n",
             "<Down>^Q^I",
             {"<Enter>x"},
             "  ab\n\nx",
             9},
        Edit{"NoIndentWithAutoIndentOff", "  ab", "<End>", {"<Enter>x"}, "  ab\nx", 7},
        // InsertLine.
        Edit{"InsertLineSplitsAndStays", "abcd", "^D^D", {"^N"}, "ab\ncd", 2},
        Edit{"InsertLineAtTheEndOpensAnEmptyLine", "ab\ncd", "<End>", {"^N"}, "ab\n\ncd", 2},
        Edit{"InsertLineAfterBlanks", "ab   cd", "<End>^S^S", {"^N"}, "ab\ncd", 2},
        // Deleting to the end of the line and whole lines.
        Edit{"DeleteToLineEnd", "abcdef\ngh", "^D^D", {"^Q^Y"}, "ab\ngh", 2},
        Edit{"DeleteLineInTheMiddle", "ab\ncd\nef", "<Down>^D", {"^Y"}, "ab\nef", 4},
        Edit{"DeleteLastLineLeavesItEmpty", "ab\ncd", "<Down><End>", {"^Y"}, "ab\n", 4},
        Edit{"DeleteLineTakesBytesHiddenBehindACr", "a\rhid\nb", "", {"^Y"}, "b", 0},
        Edit{"DeleteTheOnlyLine", "ab", "", {"^Y"}, "", 0},
        // DeleteWord.
        Edit{"DeleteWordFromItsStart", "abc def", "", {"^T"}, " def", 0},
        Edit{"DeleteWordFromItsSecondLetter", "abc def", "^D", {"^T"}, "a def", 1},
        Edit{"DeleteWordOnBlanks", "abc   def", "^D^D^D", {"^T"}, "abcdef", 3},
        Edit{"DeleteWordOnADelimiter", "a,,b", "^D", {"^T"}, "a,b", 1},
        Edit{"DeleteWordOnATab", "a\tb", "^D", {"^T"}, "ab", 1},
        Edit{"DeleteWordBeyondTheEndJoinsAtTheCursor",
             "abcde\nxyz",
             "<End>^D^D^D^D^D",
             {"^T"},
             "abcde     xyz",
             10},
        // Joined onto an empty line, the blanks up to the cursor are the
        // joined line's trailing blanks.
        Edit{
            "DeleteWordBeyondTheEndJoinsAnEmptyLine", "ab\n\ncd", "<End>^D^D", {"^T"}, "ab\ncd", 2},
        Edit{"DeleteWordBeyondTheEndOfTheLastLine", "abc", "<End>^D", {"^T"}, "abc", 3},
        // DeleteChar and DeleteCharLeft.
        Edit{"DeleteChar", "abc", "", {"<Del>", "^G"}, "bc", 0},
        Edit{"DeleteCharOnATab", "a\tbc", "^D", {"<Del>", "^G"}, "abc", 1},
        Edit{"DeleteCharAtTheEndDoesNotJoin", "ab\ncd", "<End>", {"<Del>", "^G"}, "ab\ncd", 2},
        Edit{"DeleteCharLeft", "abc", "<End>", {"<BS>", "^?"}, "ab", 2},
        Edit{"DeleteCharLeftAfterATabRemovesItsSpan",
             "a\tb",
             "<End><Left>",
             {"<BS>", "^?"},
             "ab",
             1},
        Edit{"DeleteCharLeftAtColumn0JoinsWithTheLineAbove",
             "ab  \ncd",
             "<Down>",
             {"<BS>", "^?"},
             "abcd",
             2},
        Edit{"DeleteCharLeftAtTheStartOfTheText", "ab", "", {"<BS>", "^?"}, "ab", 0},
        // Tab in tab mode and the space-filling Tab.
        Edit{"TabModeEntersATab", "ab", "^O^T", {"^I", "<Tab>"}, "\tab", 1},
        Edit{"TabBelowALongerLineAlignsWithItsNextWord",
             "abc   defg\nxy",
             "<Down>",
             {"^I"},
             "abc   defg\n      xy",
             18},
        Edit{"TabAgainAlignsWithTheEndOfTheLineAbove",
             "abc   defg\nxy",
             "<Down>^I",
             {"^I"},
             "abc   defg\n          xy",
             22},
        Edit{"TabBelowAShorterLineGoesToTheFirstWordOfTheLine",
             "ab\n   xxxxxxx",
             "<Down><End>",
             {"^I"},
             "ab\n   xxxxxxx",
             7},
        Edit{"TabOnTheFirstLine", "ab", "", {"^I"}, "ab", 0},
        Edit{"TabWhoseBlanksWouldPushTheLineTooFarIsRefused",
             "        x\n" + a(245),
             "<Down>",
             {"^I"},
             "        x\n" + a(245),
             11},
        Edit{"OverwriteTabOnlyMoves",
             "abc   defg\nxy",
             "<Down>^V",
             {"^IZ"},
             "abc   defg\nxy    Z",
             19},
        // RestoreLine.
        Edit{"RestoreLineDropsTheEditsOfTheLine", "abc", "", {"XY^Q^L"}, "abc", 2},
        Edit{"RestoreLineGoesBackToTheLastStore",
             "abc\ndef",
             "X<Down><Up>",
             {"Y^Q^L"},
             "Xabc\ndef",
             2}),
    [](const auto& info) { return std::string(info.param.name); });

// ^P followed by ^M puts a CR into the line: the line is cut there on the
// next load and the bytes after it stay hidden, up to the line feed.
TEST(LiteralChar, ACarriageReturnHidesTheRestOfTheLine) {
  EditorFixture f;
  f.load(crlf("abcd\nef"));
  std::string onCursorRow, afterLeaving;
  std::string mAttr;
  f.console.type("^D^D^P^M");
  f.console.then([&] {
    onCursorRow = f.rows(1, 2);
    mAttr = f.attrs(1, 1, 6);
  });
  f.console.type("<Down><PgDn><PgUp>");  // away, and back with every row redrawn
  f.console.then([&] { afterLeaving = f.rows(1, 2); });
  f.run("");
  EXPECT_EQ(f.text(), "ab\rcd\r\nef");
  EXPECT_EQ(onCursorRow, "abMcd\nef");
  EXPECT_EQ(mAttr, "..S...");  // the M in the status attribute
  EXPECT_EQ(afterLeaving, "ab\nef");
}

// LiteralChar shows its key on the message row while it waits for the next.
TEST(LiteralChar, EchoesItsKeyWhileWaiting) {
  EditorFixture f;
  f.load("ab");
  std::string echo;
  f.console.type("^P");
  f.console.then([&] { echo = f.row(0).substr(0, 2); });
  f.console.type("^A");
  f.run("");
  EXPECT_EQ(echo, "^P");
  EXPECT_EQ(f.text(), "\001ab");
}

// Block marks in the edited line move with the characters they stand on,
// and marks in a removed or joined line end where its text went.
struct MarkMove {
  const char* name;
  const char* text;
  uint16_t begin, end;  // offsets before the run
  const char* keys;
  uint16_t wantBegin, wantEnd;
};

TEST(BlockMarksInEdits, FollowTheCharactersTheyStandOn) {
  const MarkMove cases[] = {
      {"typed before them", "abc", 1, 2, "X", 2, 3},
      {"deleted before them", "abcdef", 3, 5, "<Del>", 2, 4},
      {"deleted under the begin", "abcdef", 2, 5, "^D^D<Del>", 2, 4},
      {"deleted to the line end", "abcdef\ngh", 1, 5, "^D^D^Q^Y", 1, 2},
      {"line deleted under them", "ab\ncd\nef", 4, 9, "<Down>^Y", 4, 5},
      {"line joined at the cursor", "ab\ncd", 4, 5, "<End>^D^D^D^D^T", 6, 7},
      {"line split before them", "abcd", 3, 4, "^D^D<Enter>", 5, 6},
      {"blanks of the space-filling Tab", "    ab\nxy", 9, 10, "<Down>^I", 13, 14},
  };
  for (const MarkMove& c : cases) {
    EditorFixture f;
    f.load(crlf(c.text));
    f.params().blockBegin = TextPos(c.begin);
    f.params().blockEnd = TextPos(c.end);
    f.run(c.keys);
    EXPECT_EQ(f.params().blockBegin.value(), c.wantBegin) << c.name;
    EXPECT_EQ(f.params().blockEnd.value(), c.wantEnd) << c.name;
  }
}

// The commands that set the modified flag even when they change nothing, and
// those that never set it.
struct FlagCase {
  const char* keys;
  bool modified;
};

TEST(ModifiedFlag, SetByEveryEditEvenWithoutChangeAndNeverByToggles) {
  const FlagCase cases[] = {
      {"^P ", false},           // LiteralChar with a blank
      {"<Ins><Enter>", false},  // NewLine in overwrite mode
      {"^Q^I^O^T^V", false},    // the toggles
      {"<C-PgDn>^Q^P^K^T", false},
      {"<BS>", true},        // DeleteCharLeft at the start of the text
      {"^I", true},          // the space-filling Tab on the first line
      {"<C-PgDn>^T", true},  // DeleteWord beyond the end of the last line
      {"<End><Del>", true},  // DeleteChar beyond the content
      {"^Q^L", true},        // RestoreLine
      {"<End>^Q^Y", true},   // DeleteToLineEnd at the end
  };
  for (const FlagCase& c : cases) {
    EditorFixture f;
    f.load(crlf("ab\ncd"));
    f.run(c.keys);
    EXPECT_EQ(f.ed.IsModified(), c.modified) << c.keys;
    EXPECT_EQ(f.text(), crlf("ab\ncd")) << c.keys;
  }
}

TEST(ModeToggles, EachKeyFlipsItsModeBit) {
  struct Toggle {
    const char* keys;
    uint16_t bit;
  };
  const Toggle toggles[] = {{"<Ins>", mode::kInsert},
                            {"^V", mode::kInsert},
                            {"^Q^I", mode::kAutoIndent},
                            {"^O^T", mode::kTabMode}};
  for (const Toggle& t : toggles) {
    EditorFixture f;
    f.load("x", mode::kInsert);
    uint16_t before = f.params().modeFlags;
    f.run(t.keys);
    EXPECT_EQ(f.params().modeFlags, before ^ t.bit) << t.keys;
    f.run(std::string(t.keys) + t.keys);
    EXPECT_EQ(f.params().modeFlags, before ^ t.bit) << t.keys << " twice more";
  }
}

// The space-filling Tab moves a TAB further on to another column: its filler
// is recomputed, so the window shows the line as the stored text does.
TEST(SpaceFillingTab, ATabFurtherOnKeepsItsTabStop) {
  EditorFixture f;
  f.load(crlf("    abc\nx\tz"));
  std::string shown;
  Where at;
  f.console.type("<Down>^I");
  probe::record(f, at);
  f.console.then([&] { shown = f.rows(1, 2); });
  f.console.type("<End>Q");
  f.run("");
  EXPECT_EQ(at.col, 4);
  EXPECT_EQ(shown, "    abc\n    x   z");
  EXPECT_EQ(f.text(), crlf("    abc\n    x\tzQ"));
}

// The space-filling Tab may look past the line above, which it only reads:
// the line keeps its trailing blanks and the current line is found again.
// The run starts on the second line, so the first is never visited before.
TEST(SpaceFillingTab, LooksPastALineAboveAndLeavesItsTrailingBlanks) {
  EditorFixture f;
  f.load(crlf("ab   \nxy\ncd"));
  f.params().cursorOffset = 7;
  Where at;
  f.console.type("<End>^D^D^D^I");
  probe::record(f, at);
  f.run("");
  EXPECT_EQ(at.line, 1);
  EXPECT_EQ(at.col, 0);  // the first word of the current line: nothing inserted
  EXPECT_EQ(f.text(), crlf("ab   \nxy\ncd"));
  probe::expectViewOfText(f);
}

// Loading the over-long line above splits it while the Tab moves with the
// screen off: the message is still shown on the message row, not written
// over the text where the hardware cursor stood.
TEST(SpaceFillingTab, AMessageOnTheWayIsShownOnTheMessageRow) {
  EditorFixture f;
  f.load("a\r\n" + std::string(300, 'x') + "\r\nb");
  std::string shown;
  f.console.type("^QC");
  f.console.then([] {});  // the window drawn before the Tab
  f.console.type("^I");
  f.console.then([&] { shown = f.rows(0, 3); });
  f.run("<Esc>");
  EXPECT_EQ(shown, "Line too long - CR inserted. Press <ESC>\na\n" + std::string(79, 'x') + "\nb");
}

// Line breaks and deletions move the rows below with the text; checked
// after each step against a fresh drawing of the text.
TEST(EditScreen, RowsFollowSplitsJoinsAndDeletions) {
  EditorFixture f;
  std::string text = probe::numberedLines(40);
  f.load(text);
  const char* steps[] = {
      "^D<Enter>",       // split line 0 after its first character
      "^Y",              // delete the new line again
      "<BS>",            // join L00 onto "L" above
      "^Q^X^D<Enter>",   // split on the lowest cursor row: the view scrolls
      "<BS>",            // and join it back
      "^N",              // open a line below the cursor
      "^T",              // join it again
      "<C-PgUp>^Y^Y^Y",  // three lines deleted from the top
      "<End>^D^D^T",     // join with blanks up to the cursor
  };
  for (const char* keys : steps) {
    f.console.type(keys);
    f.console.then([&f, keys] {
      // The text as it will be handed back: store the line, then read it.
      Workspace& w = f.ws();
      std::string t(reinterpret_cast<const char*>(&w.at(w.textStart())),
                    static_cast<size_t>(w.textEnd() - w.textStart() - 1));
      std::vector<std::string> lines = probe::splitLines(t);
      // The current line comes from the LineBuffer, without trailing blanks.
      std::string current(reinterpret_cast<const char*>(w.lineBuffer), kLineBufferSize);
      current.erase(current.find_last_not_of(' ') + 1);
      lines[static_cast<size_t>(probe::lineOf(w, w.lineStart))] = current;
      probe::expectView(f, lines, static_cast<size_t>(probe::lineOf(w, w.topLine)), keys);
    });
  }
  f.run("");
  probe::expectViewOfText(f);
}

// What a typed or pasted character does in each form of file.
struct TypedCase {
  const char* what;
  std::string file;  // the edited file's bytes
  const char* keys;
  std::string text;  // the text as held afterwards
  int bells;
  bool modified;
};

const TypedCase kTypedCases[] = {
    {"UTF-8 file: an accent goes in as its PC byte", "caf\xC3\xA9\n", "<x82>",
     "\x82"
     "caf\x82\r\n",
     0, true},
    {"PC file: as today", "caf\x82\r\n", "<x82>",
     "\x82"
     "caf\x82\r\n",
     0, true},
    {"no PC byte: a beep, nothing changes", "abc\n", "<NoPcChar>", "abc\r\n", 1, false},
    {"no PC byte in a PC file too", "abc\r\n", "<NoPcChar>", "abc\r\n", 1, false},
    // Its UTF-8 must stay valid: no PC byte beyond ASCII goes in.
    {"file kept as bytes for its UTF-8: beyond ASCII beeps", "5 " + testing::beyondTheMap() + "\n",
     "<x82>x^P<x82>", "x5 " + testing::beyondTheMap("\r\n") + "\r\n", 2, true},
    {"Latin-1 file takes PC bytes as today", "caf\xE9\n", "<x82>",
     "\x82"
     "caf\xE9\r\n",
     0, true},
};

class TypedCharacters : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCharacters, FollowTheFileForm) {
  const TypedCase& c = GetParam();
  EditorFixture f;
  f.load(c.file);
  f.run(c.keys);
  EXPECT_EQ(f.text(), c.text);
  EXPECT_EQ(f.console.bells(), c.bells);
  EXPECT_EQ(f.ed.IsModified(), c.modified);
}

INSTANTIATE_TEST_SUITE_P(, TypedCharacters, ::testing::ValuesIn(kTypedCases));

// A file kept as bytes for its UTF-8 stays valid UTF-8: Del and Backspace
// take a character of two bytes whole, and an edit inside one is refused
// with a bell.
TEST(KeptAsBytes, CharactersAreEditedWhole) {
  const std::string file = testing::beyondTheMap() + "\n";
  const std::string held = testing::beyondTheMap("\r\n") + "\r\n";
  const std::string firstGone = held.substr(2);
  const struct {
    const char* what;
    const char* keys;
    std::string text;
    int bells;
  } cases[] = {
      {"Del on a character's first byte", "<Del>", firstGone, 0},
      {"Backspace after its last byte", "<Right><Right><BS>", firstGone, 0},
      {"Del inside it", "<Right><Del>", held, 1},
      {"Backspace inside it", "<Right><BS>", held, 1},
      {"typing inside it", "<Right>x", held, 1},
      {"a line break inside it", "<Right><Enter>", held, 1},
      {"deleting a word from inside it", "<Right>^T", held, 1},
      {"a block mark inside it", "<Right><F7>", held, 1},
      {"a block copied into it", "<Right><Right><F7><Right><Right><F8><Left><Left><Left>^KC", held,
       1},
      {"a block copied between two", "<Right><Right><F7><Right><Right><F8><Home>^KC",
       held.substr(2, 2) + held, 0},
      {"typing between two characters", "<Right><Right>x", held.substr(0, 2) + "x" + held.substr(2),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.load(file);
    ASSERT_TRUE(f.ed.form.foreignUtf8);
    f.run(c.keys);
    EXPECT_EQ(f.text(), c.text);
    EXPECT_EQ(f.console.bells(), c.bells);
  }
}

}  // namespace
}  // namespace kavrin::engine
