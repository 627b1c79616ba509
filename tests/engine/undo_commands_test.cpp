// Undo and Redo: each changing command taken back to the exact bytes before
// it and made again to the bytes after it, with the cursor at the change and
// the block marks and a place marker restored; what makes one step; the
// bounds; the modified state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/change_history.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

// What a run leaves: the text, the cursor, the block, marker 0 and the
// caller's error places.
struct State {
  std::string text;
  int cursor = 0;
  int blockBegin = 0, blockEnd = 0, marker = 0;
  std::vector<int> errors;
  bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& o, const State& s) {
  o << "{cursor " << s.cursor << ", block " << s.blockBegin << ".." << s.blockEnd << ", marker "
    << s.marker << ", errors";
  for (int e : s.errors) o << " " << e;
  return o << ", text \"" << s.text << "\"}";
}

// Error places at the starts of lines 2 to 5 and inside lines 1, 3 and 4.
const int kErrorPlaces[] = {3, 18, 37, 51, 53, 70};

State runFrom(std::string_view text, const std::string& keys) {
  EditorFixture f;
  f.writeFile(f.dir() / "block.txt", "BLOCK\r\nread\r\n");
  f.load(crlf(text));
  std::vector<uint8_t> errorList;
  for (int at : kErrorPlaces)
    errorList.insert(errorList.end(), {1, static_cast<uint8_t>(at), 0, 1, 0, 0});
  errorList.insert(errorList.end(), 6, 0);
  f.params().errorList = errorList.data();
  f.run(keys);
  State s;
  s.text = f.text();
  s.cursor = f.params().cursorOffset;
  s.blockBegin = f.params().blockBegin.value();
  s.blockEnd = f.params().blockEnd.value();
  s.marker = f.ws().placeMarkers[0] - f.ws().textStart();
  for (size_t i = 0; i < std::size(kErrorPlaces); ++i)
    s.errors.push_back(errorList[i * 6 + 1] | errorList[i * 6 + 2] << 8);
  return s;
}

struct Change {
  const char* name;
  std::string setup;   // keys before the change
  std::string change;  // the change: one step
  int at;              // where Undo puts the cursor (a text offset)
};

std::ostream& operator<<(std::ostream& o, const Change& c) {
  return o << c.name;
}

// Line 3 holds the block ("iota"), line 4 marker 0; the cursor starts on the
// text's first byte.
const char* const kText =
    "alpha beta gamma\n"
    "  delta epsilon\n"
    "zeta eta theta\n"
    "iota kappa lambda\n"
    "mu nu xi omicron\n";
const std::string kMarks = "^Q^C^E^K0^E^K^B^D^D^D^D^K^K^Q^R";

class UndoStep : public ::testing::TestWithParam<Change> {};

TEST_P(UndoStep, UndoGivesTheStateBeforeAndRedoTheStateAfter) {
  const Change& c = GetParam();
  const State before = runFrom(kText, kMarks + c.setup);
  const State after = runFrom(kText, kMarks + c.setup + c.change);
  ASSERT_NE(before.text, after.text) << "the change changes nothing";
  State undone = runFrom(kText, kMarks + c.setup + c.change + "^_");
  EXPECT_EQ(undone.cursor, c.at);
  undone.cursor = before.cursor;
  EXPECT_EQ(undone, before);
  State redone = runFrom(kText, kMarks + c.setup + c.change + "^_^^");
  redone.cursor = after.cursor;
  EXPECT_EQ(redone, after);
  // The other default keys do the same.
  EXPECT_EQ(runFrom(kText, kMarks + c.setup + c.change + "<Alt-U><Alt-R>").text, after.text);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, UndoStep,
    ::testing::Values(
        Change{"TypedRunWithBackspaceAndDel", "^D^D", "xyz<BS>w^G^Gq", 2},
        Change{"TypedRunOnTheBlocksLine", "^X^X^X^D", "oo", 52},
        Change{"NewLine", "^D^D^D", "<Enter>", 3},
        Change{"NewLineWithAutoIndent", "^X<End>^Q^I", "<Enter>", 33},
        Change{"InsertLine", "^D^D", "^N", 2}, Change{"DeleteLine", "^X", "^Y", 18},
        Change{"DeleteLineAboveTheBlockAndMarker", "^X^X", "^Y", 35},
        Change{"DeleteToLineEnd", "^D^D^D^D^D^D", "^Q^Y", 5},
        Change{"DeleteWord", "^D^D^D^D^D^D", "^T", 6},
        Change{"DeleteWordJoiningTheNextLine", "<End>", "^T", 16},
        Change{"BackspaceJoiningTheLineAbove", "^X", "<BS>", 16},
        Change{"SpaceFillingTab", "^X^X^D", "^I", 36}, Change{"TabInTabMode", "^O^T", "^I", 0},
        Change{"RestoreLine", "xyz^D^D", "^Q^L", 0}, Change{"CopyBlock", "^X", "^K^C", 18},
        Change{"MoveBlock", "^X", "^K^V", 18}, Change{"DeleteBlock", "", "^K^Y", 51},
        Change{"ReadBlock", "^X", "^K^Rblock.txt<Enter>", 18},
        Change{"ReplaceWithoutQuestions", "", "^Q^Aeta<Enter>ETA!<Enter>GN<Enter>", 7},
        Change{"OneReplacementAnsweredYes", "", "^Q^Aeta<Enter>ETA!<Enter>G<Enter>NYNN", 36}));

// How many Undos a series of keys takes to go back to the loaded text: one
// fewer does not get there, and one more finds nothing left.
struct Steps {
  const char* name;
  std::string keys;
  int steps;
};

std::ostream& operator<<(std::ostream& o, const Steps& s) {
  return o << s.name;
}

class StepCount : public ::testing::TestWithParam<Steps> {};

TEST_P(StepCount, TakesThatManyUndos) {
  const Steps& s = GetParam();
  std::string undos;
  for (int i = 1; i < s.steps; ++i) undos += "^_";
  EXPECT_NE(runFrom(kText, s.keys + undos).text, crlf(kText));
  EditorFixture f;
  f.load(crlf(kText));
  f.console.type(s.keys + undos + "^_");
  bool nothingLeft = false;
  f.console.type("^_");
  f.console.then(
      [&] { nothingLeft = f.row(0).find("Nothing to undo. Press <ESC>") != std::string::npos; });
  f.run("<Esc>");
  EXPECT_EQ(f.text(), crlf(kText));
  EXPECT_TRUE(nothingLeft);
  EXPECT_FALSE(f.ed.IsModified()) << "undone back to the loaded text";
}

INSTANTIATE_TEST_SUITE_P(
    Groups, StepCount,
    ::testing::Values(Steps{"TenWordsWithOneBackspace",
                            "one two three four five six seven eight<BS>t nine ten", 1},
                      Steps{"TypingOnTwoLines", "ab<Down>cd", 2},
                      Steps{"TypingThenDeleteWordOnTheSameLine", "ab^T", 2},
                      Steps{"CursorMovesEndTheRun", "ab<Left>cd", 2},
                      Steps{"ThreeReplacementsAnsweredYes",
                            "^Q^Ata<Enter>TA<Enter>G<Enter>YYY^U<Esc>", 3},
                      Steps{"ARedoneStepIsAStepAgain", "ab<Down>cd^_^_^^", 1}));

TEST(Undo, APasteOf30KbIsOneStep) {
  std::string pasted;
  for (int i = 0; pasted.size() < 30000; ++i)
    pasted += "pasted line " + std::to_string(i) + " with some words\n";
  EditorFixture f;
  f.load(crlf(kText));
  f.console.type("^X");
  f.console.paste(pasted);
  f.console.type("^_");
  f.run("");
  EXPECT_EQ(f.text(), crlf(kText));
  EXPECT_EQ(f.ed.history()->undoSteps(), 0u);
  EXPECT_EQ(f.ed.history()->redoSteps(), 1u);
}

TEST(Undo, AGlobalReplaceOf781WordsIsOneStep) {
  std::string text;
  for (int i = 0; i < 781; ++i) text += i % 10 == 9 ? "word\r\n" : "word ";
  EditorFixture f;
  f.load(text);
  f.run("^Q^Aword<Enter>replacement<Enter>GN<Enter>");
  ASSERT_EQ(f.text().find("word"), std::string::npos);
  EXPECT_EQ(f.ed.history()->undoSteps(), 1u);
  f.run("^_");
  EXPECT_EQ(f.text(), text);
  f.run("^^");
  EXPECT_EQ(f.text().find("word"), std::string::npos);
}

TEST(Undo, ANewChangeDropsWhatCouldBeRedone) {
  EditorFixture f;
  f.load(crlf(kText));
  f.run("ab^_x");
  bool nothing = false;
  f.console.type("^^");
  f.console.then(
      [&] { nothing = f.row(0).find("Nothing to redo. Press <ESC>") != std::string::npos; });
  f.run("<Esc>");
  EXPECT_TRUE(nothing);
  EXPECT_EQ(f.text(), crlf("x" + std::string(kText)));
}

TEST(Undo, TheBoundDropsTheOldestSteps) {
  // A first step, then as many as the bound holds: each line typed is one,
  // and each NewLine another.
  std::string keys = "q<Enter>";
  for (size_t i = 1; i < ChangeHistory::kMaxSteps / 2; ++i) keys += "x<Enter>";
  keys += "x";
  EditorFixture f;
  f.load("");
  f.console.type(keys);
  f.run("");
  EXPECT_EQ(f.ed.history()->undoSteps(), ChangeHistory::kMaxSteps);
  EXPECT_FALSE(f.ed.history()->complete());
  std::string undos;
  for (size_t i = 0; i < ChangeHistory::kMaxSteps; ++i) undos += "^_";
  f.console.type(undos);
  bool nothing = false;
  f.console.type("^_");
  f.console.then([&] { nothing = f.row(0).find("Nothing to undo") != std::string::npos; });
  f.run("<Esc>");
  EXPECT_TRUE(nothing);
  EXPECT_EQ(f.text(), "q") << "the first step was dropped";
  EXPECT_TRUE(f.ed.IsModified());
}

TEST(Undo, ResetAndLoadClearTheHistory) {
  EditorFixture f;
  f.load(crlf(kText));
  f.run("ab");
  f.ed.Reset();
  EXPECT_EQ(f.ed.history()->undoSteps(), 0u);
  f.run("cd");
  ASSERT_EQ(f.ed.history()->undoSteps(), 1u);
  EXPECT_EQ(f.ed.Load(f.file().string()), 0);
  EXPECT_EQ(f.ed.history()->undoSteps(), 0u);
}

TEST(Undo, UndoAcrossRunsAndAfterSave) {
  EditorFixture f;
  f.load(crlf(kText));
  f.run("ab");
  f.run("<Down>cd");
  ASSERT_EQ(f.ed.Save(false), 0);
  f.run("^_");
  EXPECT_TRUE(f.ed.IsModified());
  f.run("^^");
  EXPECT_FALSE(f.ed.IsModified()) << "back at the text as saved";
  f.run("^_^_");
  EXPECT_EQ(f.text(), crlf(kText));
}

// A line too long to show is split when the cursor comes to it; a change
// made there is taken back with the split, and the block keeps its bytes.
TEST(Undo, AChangeAfterASplitOnLoadingTakesTheSplitBackToo) {
  const std::string text = crlf("first\n" + std::string(300, 'a') + "\nthe block\nlast");
  const size_t block = text.find("block");
  EditorFixture f;
  f.load(text);
  f.params().blockBegin = TextPos(static_cast<int>(block));
  f.params().blockEnd = TextPos(static_cast<int>(block + 5));
  f.run("<Down><Esc>x^_<Esc>");
  const std::string after = f.text();
  const int begin = f.params().blockBegin.value(), end = f.params().blockEnd.value();
  ASSERT_LE(end, static_cast<int>(after.size()));
  EXPECT_EQ(after.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)), "block");
  EXPECT_EQ(after.find('x'), std::string::npos);
}

}  // namespace
}  // namespace kavrin::engine
