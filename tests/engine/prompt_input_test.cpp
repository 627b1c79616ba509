// Prompted line input, seen through the Find prompt: the previous answer as
// template, the editing keys, literal characters, the capacity, ^U, how the
// answer is shown on the message line, and which bytes an answer takes in
// each form of file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/base/installation_area.h"
#include "engine/loop/command_table.h"
#include "support/editor_fixture.h"
#include "support/map_texts.h"

namespace kavrin::engine {
namespace {

using testing::EditorFixture;

// No answer used here occurs in this text, so every search ends with the
// not-found message and its Esc.
constexpr const char* kText = "---";

std::string answer(const PromptString<30>& s) {
  return std::string(reinterpret_cast<const char*>(s.chars), s.length);
}

// Queues a Find whose answer is typed as `keys` (they end with the prompt's
// Enter); the options are taken as offered.
void find(EditorFixture& f, std::string_view keys) {
  f.console.type("^QF");
  f.console.type(keys);
  f.console.type("<Enter><Esc>");
}

struct TemplateCase {
  const char* keys;
  std::string expected;
};

// The previous answer "hello" is offered; these keys edit it.
TEST(PromptInput, ThePreviousAnswerIsATemplate) {
  const TemplateCase cases[] = {
      {"<Enter>", "hello"},                         // Enter keeps it
      {"j<Enter>", "j"},                            // a typed character replaces it
      {"<BS><BS>X<Enter>", "helX"},                 // an editing key keeps it for editing
      {"<BS><BS>X<Right><Enter>", "helXo"},         // Right recalls the old fifth character
      {"<BS><BS>X<Right><Right><Enter>", "helXo"},  // and no more
      {"<Right>!<Enter>", "hello!"},
      {"^F!<Enter>", "hello!"},
      {"^R!<Enter>", "hello!"},
      {"<Down>!<Enter>", "hello!"},  // any command ends the fresh state
      {"^A<Enter>", ""},             // ^A erases what is shown
      {"^A^F<Enter>", "hello"},      // ^F brings it all back
      {"^A^R<Enter>", "hello"},      // so does ^R
      {"<C-Left><C-Right><Enter>", "hello"},
      {"^Ax<Right><Enter>", "xe"},  // recall goes on behind typed text
      {"<Left><Enter>", "hell"},
      {"^S<Enter>", "hell"},
      {"^?<Enter>", "hell"},                // DEL
      {"<Esc><Enter>", "hello"},            // Esc does nothing
      {"<Esc>z<Enter>", "z"},               // not even end the fresh state
      {"<F2>z<Enter>", "z"},                // nor does an unbound key
      {"<Del>^G<F7>^K^B<Enter>", "hello"},  // DeleteChar and BlockBegin delete nothing
      {"^P^M<Enter>", "\r"},                // a literal character replaces too
      {"^P^M<BS><Enter>", ""},
      {"ab^P^A<Enter>", "ab\x01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    EditorFixture f;
    f.load(kText);
    find(f, "hello<Enter>");
    find(f, c.keys);
    f.run("");
    EXPECT_EQ(answer(f.ws().findString), c.expected);
    EXPECT_EQ(f.ws().findString.chars[f.ws().findString.length], 0) << "the answer ends with NUL";
  }
}

TEST(PromptInput, TheDefaultIsShownAfterTheName) {
  EditorFixture f;
  f.load(kText);
  std::string shown;
  find(f, "hello<Enter>");
  f.console.type("^QF");
  f.console.then([&] { shown = f.row(0); });
  f.console.type("<Enter><Enter><Esc>");
  f.run("");
  EXPECT_EQ(shown.substr(0, 12), "Find: hello ");
  EXPECT_EQ(f.attrs(0, 0, 6), "SSSSSS") << "the name is written as a question";
}

TEST(PromptInput, AControlCharacterTakesTwoCellsAndOneBackspaceErasesThem) {
  EditorFixture f;
  f.load(kText);
  std::string withIt, without;
  f.console.type("^QF^P^M");
  f.console.then([&] { withIt = f.row(0).substr(0, 10); });
  f.console.type("<BS>");
  f.console.then([&] { without = f.row(0).substr(0, 10); });
  f.console.type("<Enter><Enter><Esc>");
  f.run("");
  EXPECT_EQ(withIt, "Find: ^M  ");
  EXPECT_EQ(without, "Find:     ");
  EXPECT_EQ(f.ws().findString.length, 0);
}

TEST(PromptInput, EchoedCharactersAreInTheNormalAttribute) {
  EditorFixture f;
  f.load(kText);
  std::string shown, attrs;
  f.console.type("^QFa^P^B");
  f.console.then([&] {
    shown = f.row(0).substr(0, 10);
    attrs = f.attrs(0, 0, 10);
  });
  f.run("<Enter><Enter><Esc>");
  EXPECT_EQ(shown, "Find: a^B ");
  EXPECT_EQ(attrs, "SSSSSS....") << "the name as a question, the answer as text";
}

TEST(PromptInput, TheAnswerStopsAtItsCapacity) {
  EditorFixture f;
  f.load(kText);
  std::string shown;
  f.console.type("^QF" + std::string(31, 'a'));
  f.console.then([&] { shown = f.row(0).substr(0, 40); });
  f.console.type("<Enter><Enter><Esc>");
  f.run("");
  EXPECT_EQ(shown, "Find: " + std::string(30, 'a') + "    ");
  EXPECT_EQ(f.ws().findString.length, 30);
  EXPECT_EQ(f.ws().findString.chars[30], 0) << "the terminator byte holds the NUL";
  EXPECT_EQ(f.console.bells(), 0);
}

TEST(PromptInput, CtrlUEndsThePromptAndTheCommand) {
  EditorFixture f;
  f.load(kText);
  std::string message;
  f.console.type("^QFab^U");
  f.console.then([&] { message = f.row(0); });
  f.run("<Esc>Q");
  EXPECT_EQ(message.substr(0, 28), "*** INTERRUPTED. Press <ESC>");
  EXPECT_EQ(answer(f.ws().findString), "ab");
  EXPECT_EQ(f.ws().optionString.length, 0) << "no options were asked";
  EXPECT_EQ(f.text(), "Q---") << "the keys after Esc are commands again";
}

// An exit key ends the run from inside a prompt; drawing, which is off while
// the prompt matches keys, is on again for the next run.
TEST(PromptInput, AnExitKeyLeavesTheRunAndTheNextRunDraws) {
  static const uint8_t exits[] = {1, 0x1B, 0};  // Esc
  EditorFixture f;
  f.exitKeys = exits;
  f.load(kText);
  EXPECT_EQ(f.run("^QFab<Esc>", false), 0);
  EXPECT_TRUE(f.ws().screenOutput);
  EXPECT_EQ(f.run("Z"), -1);
  EXPECT_EQ(f.text(), "Z---");
  EXPECT_EQ(f.row(1).substr(0, 4), "Z---");
}

// The prompt acts on command numbers: a key table that binds CharLeft to Esc
// makes Esc delete in prompts, and the old key then means nothing.
TEST(PromptInput, ARewrittenKeyTableCarriesItsKeysIntoPrompts) {
  struct Restore {
    AreaBytes saved = installationArea;
    ~Restore() { installationArea = saved; }
  } restore;
  uint8_t* entry = installationArea.data() + kAreaSecondaryOffset;
  for (int n = 0; n < kCharLeft; ++n) entry += 1 + entry[0];
  ASSERT_EQ(entry[0], 1);
  ASSERT_EQ(entry[1], 0x13);  // ^S
  entry[1] = 0x1B;
  EditorFixture f;
  f.load(kText);
  find(f, "hello<Enter>");
  find(f, "<Esc><Esc>^S<Enter>");
  f.run("");
  EXPECT_EQ(answer(f.ws().findString), "hel");
}

// In a narrow window an answer longer than the room left on the message line
// shows its end; the text rows are never written over.
TEST(PromptInput, ALongAnswerShowsItsEndWithinTheMessageLine) {
  EditorFixture f;
  f.winX2 = 30;
  f.load(kText);
  const std::string typed = "abcdefghijklmnopqrstuvwxyzABCD";
  std::string tail, shortened, textRow;
  f.console.type("^QF" + typed);
  f.console.then([&] {
    tail = f.row(0).substr(0, 30);
    textRow = f.row(1).substr(0, 30);
  });
  f.console.type("<BS><BS><BS><BS><BS><BS><BS><BS>");
  f.console.then([&] { shortened = f.row(0).substr(0, 30); });
  f.console.type("<Enter><Enter><Esc>");
  f.run("");
  EXPECT_EQ(tail, "Find: " + typed.substr(7) + " ");
  EXPECT_EQ(textRow, "---" + std::string(27, ' '));
  EXPECT_EQ(shortened, "Find: " + typed.substr(0, 22) + "  ");
  EXPECT_EQ(answer(f.ws().findString), typed.substr(0, 22));
}

// The answers of Find and Replace follow the rule of the text they are
// matched against or put into; a block file name is not part of the text and
// takes its bytes in every file.
enum class Answer { kFind, kReplace, kBlockFileName };

struct PromptCase {
  const char* what;
  std::string file;
  const char* keys;
  Answer answer;
  std::string shouldHold;  // the answer afterwards
  std::string text;        // the text as held afterwards
  int bells;
};

// A file kept as bytes for its UTF-8: more characters than its map holds.
const std::string kFull = testing::beyondTheMap();
const std::string kFullHeld = testing::beyondTheMap("\r\n");

const PromptCase kPromptCases[] = {
    {"kept as bytes for its UTF-8: a Find answer beyond ASCII beeps", "a " + kFull + "\n",
     "^QF<x82>a^P<x82><Enter><Enter>", Answer::kFind, "a", "a " + kFullHeld + "\r\n", 2},
    {"a refused byte leaves the offered answer as it was", "a " + kFull + "\n",
     "^QFa<Enter><Enter>^QF<x82><Enter><Enter><Esc>", Answer::kFind, "a", "a " + kFullHeld + "\r\n",
     1},
    {"so does the Replace answer", "a " + kFull + "\n", "^QAa<Enter><x82>b<Enter>N<Enter>",
     Answer::kReplace, "b", "b " + kFullHeld + "\r\n", 1},
    {"a UTF-8 file: the PC byte goes in and is found", "caf\xC3\xA9\n", "^QF<x82><Enter><Enter>!",
     Answer::kFind, "\x82", "caf\x82!\r\n", 0},
    {"a PC file: as today", "caf\x82\r\n", "^QA<x82><Enter>e<Enter>N<Enter>", Answer::kReplace, "e",
     "cafe\r\n", 0},
    // The file named "\xC3\xA9" (the character of the PC byte 82h) holds "zz".
    {"a block file name takes every byte", "a " + kFull + "\n", "^KR<x82><Enter>",
     Answer::kBlockFileName, "\x82", "zza " + kFullHeld + "\r\n", 0},
};

void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << c.what;
}

class PromptAnswers : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptAnswers, FollowTheFileFormForTextsOnly) {
  const PromptCase& c = GetParam();
  EditorFixture f;
  EditorFixture::writeFile(f.dir() / "\xC3\xA9", "zz");
  f.load(c.file);
  f.run(c.keys);
  const engine::Workspace& ws = f.ws();
  auto held = [](const auto& s) {
    return std::string(reinterpret_cast<const char*>(s.chars), s.length);
  };
  std::string answer = c.answer == Answer::kFind      ? held(ws.findString)
                       : c.answer == Answer::kReplace ? held(ws.replaceString)
                                                      : held(ws.blockFileName);
  EXPECT_EQ(answer, c.shouldHold);
  EXPECT_EQ(f.text(), c.text);
  EXPECT_EQ(f.console.bells(), c.bells);
}

INSTANTIATE_TEST_SUITE_P(, PromptAnswers, ::testing::ValuesIn(kPromptCases));

}  // namespace
}  // namespace kavrin::engine
