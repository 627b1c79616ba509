// FindReplace and RepeatFind in replace mode: what is replaced, how the marks,
// markers and range follow, the replace question and its answers, and a run
// without questions over a full text while keys are typed ahead.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/workspace.h"
#include "support/editor_fixture.h"
#include "support/memory_console.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

struct ReplaceCase {
  const char* what;
  std::string text;
  std::string pattern;
  std::string replacement;
  std::string options;
  std::string expected;
};

TEST(FindReplace, ReplacesWhatTheOptionsSelect) {
  const ReplaceCase cases[] = {
      {"longer", "a b a b a", "a", "xyz", "GN", "xyz b xyz b xyz"},
      {"shorter", "abc-abc", "abc", "", "GN", "-"},
      {"never inside a replacement", "aaaa", "a", "aa", "GN", "aaaaaaaa"},
      {"a shorter one", "aaaa", "aa", "a", "GN", "aa"},
      {"a count", "x x x x x", "x", "yy", "2N", "yy yy x x x"},
      {"backwards", "ab ab ab", "ab", "c", "GBN", "c c c"},
      {"backwards, longer", "ab ab", "b", "bbb", "BGN", "abbb abbb"},
      {"ignoring case", "Abc aBC", "abc", "x", "UGN", "x x"},
      {"whole words", "cat concat cat.", "cat", "dog", "WGN", "dog concat dog."},
      {"over lines", crlf("ab\nab\n"), "ab", "xyz", "GN", crlf("xyz\nxyz\n")},
      {"over a line break", crlf("ab\ncd\n"), "b^P^M^P^Jc", "-", "GN", crlf("a-d\n")},
      // A sound-alike occurrence is replaced as a whole, however long it is.
      {"a longer sound-alike", "Smythe, Smith.", "Smith", "Jones", "SGN", "Jones, Jones."},
      {"a shorter sound-alike", "Rbrt x", "Robert", "Bob", "SGN", "Bob x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.load(c.text);
    f.run("^QA" + c.pattern + "<Enter>" + c.replacement + "<Enter>" + c.options + "<Enter>");
    EXPECT_EQ(f.text(), c.expected);
    EXPECT_EQ(f.params().modified & 1, 1);
  }
}

// In a UTF-8 file the answers go through the file's character map, and
// with U the map's letters match in either case as ASCII letters do.
TEST(FindReplace, TheMapsCharactersAreFoundAndOptionUFoldsTheirCase) {
  const struct {
    const char* what;
    std::string file;
    char32_t pattern;
    std::string options;
    std::string saved;
  } cases[] = {
      {"a character outside the PC set", "a \xE2\x80\x94 b\n", U'\u2014', "GN", "a < b\n"},
      {"Czech, with U",
       "\xC5\x98"
       "EKA \xC5\x99"
       "eka\n",
       U'\u0159', "GUN", "<EKA <eka\n"},
      {"Czech, without U",
       "\xC5\x98"
       "EKA \xC5\x99"
       "eka\n",
       U'\u0159', "GN",
       "\xC5\x98"
       "EKA <eka\n"},
      {"Cyrillic, with U", "\xD0\x96\xD0\xB6\n", U'\u0436', "GUN", "<<\n"},
      {"PC letters, with U", "\xC3\x89\xC3\xA9\n", U'\u00E9', "GUN", "<<\n"},
      {"no case, no fold", "\xE2\x80\x94\xE2\x80\x93\n", U'\u2014', "GUN", "<\xE2\x80\x93\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.load(c.file);
    char byte[8];
    std::snprintf(byte, sizeof byte, "<x%02X>", f.ed.ByteOf(c.pattern));
    f.run("^QA" + std::string(byte) + "<Enter><lt><Enter>" + c.options + "<Enter>");
    ASSERT_EQ(f.ed.Save(false), 0);
    EXPECT_EQ(EditorFixture::readFile(f.file()), c.saved);
  }
}

int marker(EditorFixture& f, int n) {
  return f.ws().placeMarkers[n] - f.ws().textStart();
}

// A replacement of another length moves everything behind it: the block
// marks, the place markers and, with L, the end of the range.
TEST(FindReplace, MarksAndMarkersFollowTheReplacements) {
  const ReplaceCase cases[] = {
      {"longer", "aa X bb Y cc aa", "aa", "aaaa", "GN", "aaaa X bb Y cc aaaa"},
      {"shorter", "aa X bb Y cc aa", "aa X", "Q", "GN", "Q bb Y cc aa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.load(c.text);
    f.params().cursorOffset = 8;         // on the Y
    f.params().blockBegin = TextPos(5);  // the block holds "bb"
    f.params().blockEnd = TextPos(7);
    f.run("^K0^QA" + c.pattern + "<Enter>" + c.replacement + "<Enter>" + c.options + "<Enter>");
    ASSERT_EQ(f.text(), c.expected);
    EXPECT_EQ(f.text()[static_cast<size_t>(marker(f, 0))], 'Y');
    EXPECT_EQ(f.text().substr(f.params().blockBegin.value(),
                              static_cast<size_t>(f.params().blockEnd - f.params().blockBegin)),
              "bb");
  }
}

TEST(FindReplace, TheBlockRangeFollowsTheReplacements) {
  const ReplaceCase cases[] = {
      {"longer", "a a a a", "a", "aaa", "LN", "aaa aaa aaa a"},
      {"shorter", "aaa aaa aaa aaa", "aaa", "a", "LN", "a a a aaa"},
  };
  const int blockEnds[] = {5, 11};  // the first three occurrences
  for (int i = 0; i < 2; ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    EditorFixture f;
    f.load(c.text);
    f.params().blockBegin = TextPos(0);
    f.params().blockEnd = TextPos(blockEnds[i]);
    f.run("^QA" + c.pattern + "<Enter>" + c.replacement + "<Enter>" + c.options + "<Enter>");
    EXPECT_EQ(f.text(), c.expected);
    EXPECT_EQ(f.text().substr(0, f.params().blockEnd.value()),
              c.expected.substr(0, c.expected.rfind(' ')));
  }
}

TEST(FindReplace, TheAnswersToTheQuestion) {
  EditorFixture f;
  f.load("x x x x x x");
  // Y and ^Y replace; N, Esc and an extended key (both of its bytes) skip.
  f.run("^QAx<Enter>o<Enter>G<Enter>yn^Y<Esc>Y<Right>");
  EXPECT_EQ(f.text(), "o x o x o x");
}

TEST(FindReplace, CtrlUAtTheQuestionAbandonsTheCommand) {
  EditorFixture f;
  f.load("x x x");
  std::string message;
  f.console.type("^QAx<Enter>o<Enter>G<Enter>y^U");
  f.console.then([&] { message = f.row(0); });
  f.run("<Esc>Q");
  EXPECT_EQ(message.substr(0, 28), "*** INTERRUPTED. Press <ESC>");
  EXPECT_EQ(f.text(), "o xQ x") << "no further question; the cursor stayed behind the second x";
}

TEST(FindReplace, TheQuestionShowsTheOccurrenceAndHighlightsItsLetters) {
  EditorFixture f;
  f.load(crlf("one\nab x\n"));
  std::string question;
  int col = -1, row = -1;
  std::string attrs;
  f.console.type("^QAx<Enter>o<Enter><Enter>");
  f.console.then([&] {
    question = f.row(0);
    col = f.cursorCol();
    row = f.cursorRow();
    attrs = f.attrs(0, 0, 16);
  });
  f.run("y");
  EXPECT_EQ(question.substr(0, 16), "Replace (Y/N):  ");
  EXPECT_EQ(col, 4) << "the cursor stands behind the occurrence";
  EXPECT_EQ(row, 2);
  EXPECT_EQ(attrs, "SSSSSSSSS.S.SSS.") << "the Y and the N of the answers are highlighted";
  EXPECT_EQ(f.text(), crlf("one\nab o\n"));
}

TEST(RepeatFind, KeepsTheReplaceModeAndItsOptions) {
  EditorFixture f;
  f.load("x x x");
  std::string once;
  f.console.type("^QAx<Enter>o<Enter>N<Enter>");
  f.console.then(
      [&] { once = std::string(reinterpret_cast<char*>(&f.ws().at(f.ws().textStart())), 5); });
  f.run("^L");
  EXPECT_EQ(once, "o x x");
  EXPECT_EQ(f.text(), "o o x");
}

// A replacement that leaves blanks at a line's end keeps them: the line is
// changed in the text, never edited in the LineBuffer, so the cursor resting
// on it does not store it again; the next occurrence is found where it lies.
TEST(FindReplace, AReplacementEndingInABlankKeepsItAndFindsTheNextOccurrence) {
  EditorFixture f;
  f.load("ax\r\nax");
  f.console.type("^QAx<Enter>y <Enter>G<Enter>y");
  f.console.then([] {});  // no key waiting: the current line is loaded again
  f.run("y");
  EXPECT_EQ(f.text(), "ay \r\nay ");
}

// Running out of room ends the command; the replacements made so far stay
// and the rest of the text is untouched.
TEST(FindReplace, OutOfSpaceKeepsTheReplacementsMadeSoFar) {
  EditorFixture f;
  f.workspaceSize = kTextAreaStart + 60;  // the text may end 59 bytes in
  std::string text = "a";
  for (int i = 1; i < 20; ++i) text += " a";  // 39 bytes, 40 with the run's CR
  f.load(text);
  std::string message;
  f.console.type("^QAa<Enter>aaaa<Enter>GN<Enter>");
  f.console.then([&] { message = f.row(0); });
  f.run("<Esc>");
  EXPECT_EQ(message.substr(0, 32), "ERROR: Out of space. Press <ESC>");
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += "aaaa ";  // six times 3 more bytes fit in 19
  for (int i = 6; i < 20; ++i) expected += i < 19 ? "a " : "a";
  EXPECT_EQ(f.text(), expected);
}

// A console that records every timed wait of the engine and hides the keys
// for a given number of waits, so the blinking question can be watched.
class WaitRecorder : public platform::MemoryConsole {
 public:
  struct Wait {
    int ms, col, row;
  };
  std::vector<Wait> waits;
  int hideFor = 0;

  bool waitForKeystroke(int timeoutMs) override {
    bool waiting = MemoryConsole::waitForKeystroke(timeoutMs);
    if (hideFor > 0) {
      waits.push_back({timeoutMs, screen().cursorCol(), screen().cursorRow()});
      if (--hideFor == 0) setKeysLookAbsent(false);
    }
    return waiting;
  }
};

// The cursor blinks between the occurrence and the question, four waits of
// 100 units (a millisecond each) in each place, looking for a key at least
// every 50 ms; it never spins.
TEST(FindReplace, TheQuestionBlinksWithTimedWaits) {
  WaitRecorder console;
  EditorFixture f;
  f.engineConsole = &console;
  f.load("ab x");
  console.type("^QAx<Enter>o<Enter><Enter>");
  console.then([&] {
    console.setKeysLookAbsent(true);
    console.hideFor = 40;
  });
  console.type("y^K^D");
  f.ed.Run("");
  EXPECT_EQ(f.text(), "ab o");
  ASSERT_EQ(console.waits.size(), 40u);
  for (size_t i = 0; i < console.waits.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& wt = console.waits[i];
    EXPECT_GT(wt.ms, 0);
    EXPECT_LE(wt.ms, 50);
    bool onText = (i / 8) % 2 == 0;
    EXPECT_EQ(wt.col, onText ? 4 : 15);
    EXPECT_EQ(wt.row, onText ? 1 : 0);
  }
  int firstPlace = 0;
  for (int i = 0; i < 8; ++i) firstPlace += console.waits[static_cast<size_t>(i)].ms;
  EXPECT_EQ(firstPlace, 400);
}

// With N and keys typed ahead, every replacement is made before the screen
// shows any: the window rows stay as they were until the run is over, apart
// from the cursor row drawn once at the end.
TEST(FindReplace, AGlobalRunWithoutQuestionsLeavesTheScreenAloneWhileKeysWait) {
  EditorFixture f;
  const std::string line = "ab ab ab ab ab ab ab ab ab ab\r\n";
  std::string text;
  while (text.size() + line.size() <= kTextLimit) text += line;
  text.resize(64380, '.');
  f.load(text);
  std::vector<std::string> before, after;
  int cursorRow = -1;
  f.console.type("^QAab<Enter>cd<Enter>GN");
  f.console.then([&] {
    for (int r = 1; r <= 23; ++r) before.push_back(f.row(r));
  });
  f.console.type("<Enter>^K");
  f.console.then([&] {
    for (int r = 1; r <= 23; ++r) after.push_back(f.row(r));
    cursorRow = f.ws().cursorRow;
  });
  f.run("z");
  ASSERT_EQ(after.size(), 23u);
  for (int r = 1; r <= 23; ++r)
    if (r != cursorRow) {
      EXPECT_EQ(after[r - 1], before[r - 1]) << "row " << r;
    }
  std::string expected = text;
  for (size_t p = expected.find("ab"); p != std::string::npos; p = expected.find("ab", p + 2))
    expected.replace(p, 2, "cd");
  EXPECT_EQ(f.text(), expected);
  EXPECT_NE(before[0].find("ab ab"), std::string::npos);
}

}  // namespace
}  // namespace kavrin::engine
