// Stepping through the caller's error list, and the list's offsets following
// the text.
#include "engine/commands/error_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/kept_positions.h"
#include "engine/text/text_store.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

struct Err {
  uint16_t offset;
  uint16_t number;
};

// The 6-byte little-endian records and the end marker, as a caller stores them.
std::vector<uint8_t> errorList(const std::vector<Err>& errs) {
  std::vector<uint8_t> out;
  for (const Err& e : errs) {
    uint8_t rec[6] = {1,
                      static_cast<uint8_t>(e.offset),
                      static_cast<uint8_t>(e.offset >> 8),
                      static_cast<uint8_t>(e.number),
                      static_cast<uint8_t>(e.number >> 8),
                      0xEE};
    out.insert(out.end(), rec, rec + 6);
  }
  out.insert(out.end(), {0, 0, 0, 0, 0, 0});
  return out;
}

uint16_t offsetOf(const std::vector<uint8_t>& list, int i) {
  return static_cast<uint16_t>(list[6 * i + 1] | (list[6 * i + 2] << 8));
}

const char* errorText(uint16_t n) {
  switch (n) {
    case 10:
      return "ten";
    case 11:
      return "eleven";
    case 12:
      return "twelve";
    case 300:
      return "three hundred";
    default:
      return nullptr;
  }
}

// The cursor offset and the message row at the moment the next key is asked for.
struct Seen {
  int cursor;
  std::string message;
};

void look(EditorFixture& f, std::vector<Seen>& seen) {
  f.console.then([&f, &seen] { seen.push_back({f.cursorOffset(), f.rows(0, 0)}); });
}

class ErrorStepping : public ::testing::Test {
 protected:
  // Three lines at offsets 0, 6 and 12.
  void start(std::vector<uint8_t>& list, int cursor, uint16_t modeFlags = 1) {
    f.load(crlf("aaaa\nbbbb\ncccc\n"), modeFlags);
    f.params().errorList = list.data();
    f.params().errorTextSource = errorText;
    f.params().cursorOffset = static_cast<uint16_t>(cursor);
  }
  EditorFixture f;
  std::vector<Seen> seen;
};

TEST_F(ErrorStepping, RecordsAtTheSameOffsetAreShownOnceEachWayAndStepsEndWithNoErrors) {
  auto list = errorList({{2, 10}, {2, 11}, {8, 12}});
  start(list, 0);
  for (const char* key : {"<Alt-X>", "<Alt-X>", "<Alt-E>", "<Alt-E>"}) {
    f.console.type(key);
    look(f, seen);
  }
  f.run("<Esc>");
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].cursor, 2);
  EXPECT_EQ(seen[0].message, "Error 10: ten") << "the first of two records at one place";
  EXPECT_EQ(seen[1].cursor, 8);
  EXPECT_EQ(seen[1].message, "Error 12: twelve") << "the second record at the same place is passed";
  EXPECT_EQ(seen[2].cursor, 2);
  EXPECT_EQ(seen[2].message, "Error 11: eleven") << "backwards: the last record before the cursor";
  EXPECT_EQ(seen[3].cursor, 2) << "no record before: the cursor stays";
  EXPECT_EQ(seen[3].message, "*** No Errors Found. Press <ESC>");
  EXPECT_EQ(f.params().cursorOffset, 2);
}

TEST_F(ErrorStepping, ARecordAtOffsetZeroIsFoundOnlyFromTheTextStart) {
  auto list = errorList({{0, 300}, {13, 10}});
  start(list, 0);
  f.console.type("<Alt-X>");
  look(f, seen);
  f.console.type("<Alt-E>");
  look(f, seen);
  f.console.type("<Esc><Right><Alt-E>");
  look(f, seen);
  f.run("");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].cursor, 0);
  EXPECT_EQ(seen[0].message, "Error 300: three hundred");
  EXPECT_EQ(seen[1].message, "*** No Errors Found. Press <ESC>");
  EXPECT_EQ(seen[2].cursor, 0);
  EXPECT_EQ(seen[2].message, "Error 300: three hundred");
}

TEST_F(ErrorStepping, FromTheMiddleNextGoesForwardAndPrevBackPassingTheCursorsOwnPlace) {
  auto list = errorList({{3, 10}, {7, 11}, {14, 12}});
  start(list, 7);
  f.console.type("<Alt-X>");
  look(f, seen);
  f.console.type("<Alt-E><Alt-E>");
  look(f, seen);
  f.console.type("<Alt-X><Alt-X><Alt-X>");
  look(f, seen);
  f.run("<Esc>");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].cursor, 14);
  EXPECT_EQ(seen[1].cursor, 3);
  EXPECT_EQ(seen[1].message, "Error 10: ten");
  EXPECT_EQ(seen[2].cursor, 14) << "past the last record the cursor stays";
  EXPECT_EQ(seen[2].message, "*** No Errors Found. Press <ESC>");
}

// PrevError (<Alt-E>) and NextError (<Alt-X>) over three lines at offsets 0,
// 6 and 12: after each step's keys, the cursor offset and the message row.
struct Step {
  const char* keys;
  int cursor;           // -1: not looked at
  const char* message;  // nullptr: not looked at
};
struct SteppingCase {
  const char* name;
  std::vector<Err> list;
  int cursor;  // where the run starts
  std::vector<Step> steps;
  const char* last;  // the keys after the steps
};

void PrintTo(const SteppingCase& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* kNoErrors = "*** No Errors Found. Press <ESC>";

const SteppingCase kSteppingCases[] = {
    {"RecordsAtOnePlaceAreShownOnceEachWay",
     {{2, 10}, {2, 11}, {8, 12}},
     0,
     {{"<Alt-X>", 2, "Error 10: ten"},     // the first of two records at one place
      {"<Alt-X>", 8, "Error 12: twelve"},  // the second record at that place is passed
      {"<Alt-E>", 2, "Error 11: eleven"},  // backwards: the last record before the cursor
      {"<Alt-E>", 2, kNoErrors}},          // none before: the cursor stays
     "<Esc>"},
    {"ARecordAtOffsetZeroIsFoundOnlyFromTheTextStart",
     {{0, 300}, {13, 10}},
     0,
     {{"<Alt-X>", 0, "Error 300: three hundred"},
      {"<Alt-E>", -1, kNoErrors},
      {"<Esc><Right><Alt-E>", 0, "Error 300: three hundred"}},
     ""},
    // Shown at the text's first byte, the error is passed by the next step:
    // it is not shown again and again.
    {"NextMovesOnFromAnErrorJustShownAtTheFirstByte",
     {{0, 300}, {13, 10}},
     0,
     {{"<Alt-X>", 0, "Error 300: three hundred"},
      {"<Alt-X>", 13, "Error 10: ten"},
      {"<Alt-E>", 0, "Error 300: three hundred"},
      {"<Alt-X>", 13, "Error 10: ten"}},
     ""},
    {"FromTheMiddleNextGoesForwardAndPrevBackPassingTheCursorsOwnPlace",
     {{3, 10}, {7, 11}, {14, 12}},
     7,
     {{"<Alt-X>", 14, nullptr},
      {"<Alt-E><Alt-E>", 3, "Error 10: ten"},
      {"<Alt-X><Alt-X><Alt-X>", 14, kNoErrors}},  // past the last record the cursor stays
     "<Esc>"},
    {"AnEmptyListHasNoErrorsEitherWay",
     {},
     7,
     {{"<Alt-X>", -1, kNoErrors}, {"<Esc><Alt-E>", 7, kNoErrors}},
     "<Esc>"},
    {"AnOffsetBeyondTheTextGoesToTheFinalCr", {{60000, 10}}, 0, {{"<Alt-X>", 18, nullptr}}, ""},
};

class ErrorSteppingCases : public ::testing::TestWithParam<SteppingCase> {};

TEST_P(ErrorSteppingCases, CursorAndMessageAfterEachStep) {
  const SteppingCase& c = GetParam();
  std::vector<uint8_t> list = errorList(c.list);
  EditorFixture f;
  f.load(crlf("aaaa\nbbbb\ncccc\n"));
  f.params().errorList = list.data();
  f.params().errorTextSource = errorText;
  f.params().cursorOffset = static_cast<uint16_t>(c.cursor);
  std::vector<Seen> seen;
  for (const Step& step : c.steps) {
    f.console.type(step.keys);
    look(f, seen);
  }
  f.run(c.last);
  ASSERT_EQ(seen.size(), c.steps.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    const Step& step = c.steps[i];
    if (step.cursor >= 0) {
      EXPECT_EQ(seen[i].cursor, step.cursor) << "after " << step.keys;
    }
    if (step.message) {
      EXPECT_EQ(seen[i].message, step.message) << "after " << step.keys;
    }
  }
  // Leaving keeps the cursor where the last step left it.
  if (c.steps.back().cursor >= 0) {
    EXPECT_EQ(f.params().cursorOffset, c.steps.back().cursor);
  }
}

INSTANTIATE_TEST_SUITE_P(, ErrorSteppingCases, ::testing::ValuesIn(kSteppingCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ErrorStepping, AHeldMessageStaysUntilTheNextKeyWhichIsHandledNormally) {
  auto list = errorList({{6, 10}});
  start(list, 0);
  f.console.type("<Alt-X>");
  look(f, seen);
  f.run("Z");
  EXPECT_EQ(seen.at(0).message, "Error 10: ten");
  EXPECT_EQ(f.text(), crlf("aaaa\nZbbbb\ncccc\n"));
  EXPECT_NE(f.rows(0, 0).substr(0, 6), "Error ") << "the status row came back";
}

TEST(ErrorListAbsent, NoListAndAMissingTextAreHandled) {
  EditorFixture g;
  g.load(crlf("abc\n"));
  g.params().errorList = nullptr;
  g.console.type("<Alt-X>");
  g.console.then([&] { EXPECT_EQ(g.rows(0, 0), "*** No Errors Found. Press <ESC>"); });
  g.run("<Esc>");

  EditorFixture h;
  h.load(crlf("abc\n"));
  auto unknown = errorList({{1, 99}});
  h.params().errorList = unknown.data();
  h.params().errorTextSource = nullptr;
  h.console.type("<Alt-X>");
  h.console.then([&] { EXPECT_EQ(h.rows(0, 0), "Error 99:"); });
  h.run("");
}

TEST_F(ErrorStepping, AnOffsetBeyondTheTextGoesToTheFinalCr) {
  auto list = errorList({{60000, 10}});
  start(list, 0);
  f.console.type("<Alt-X>");
  look(f, seen);
  f.run("");
  EXPECT_EQ(seen.at(0).cursor, 18) << "the final CR of the text";
}

TEST_F(ErrorStepping, TheRunStartsAtTheFirstErrorWhenAsked) {
  auto list = errorList({{8, 11}});
  start(list, 0, 1 | mode::kFirstErrorAtStart);
  look(f, seen);
  f.run("");
  EXPECT_EQ(seen.at(0).cursor, 8);
  EXPECT_EQ(seen.at(0).message, "Error 11: eleven");

  // The run start shows a first error at the first byte, and Alt-X then
  // goes on to the next.
  EditorFixture s0;
  s0.load(crlf("aaaa\nbbbb\n"), 1 | mode::kFirstErrorAtStart);
  auto atStart = errorList({{0, 300}, {6, 10}});
  s0.params().errorList = atStart.data();
  s0.params().errorTextSource = errorText;
  std::vector<Seen> shown;
  look(s0, shown);
  s0.console.type("<Alt-X>");
  look(s0, shown);
  s0.run("");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].cursor, 0);
  EXPECT_EQ(shown[0].message, "Error 300: three hundred");
  EXPECT_EQ(shown[1].cursor, 6);
  EXPECT_EQ(shown[1].message, "Error 10: ten");

  EditorFixture g;
  g.load(crlf("abc\n"), 1 | mode::kFirstErrorAtStart);
  g.params().cursorOffset = 2;
  g.console.then([&] { EXPECT_EQ(g.rows(0, 0), "*** No Errors Found. Press <ESC>"); });
  g.console.type("<Esc>X");
  g.run("");
  EXPECT_EQ(g.text(), crlf("abXc\n")) << "after Esc editing starts where the cursor was";
}

TEST_F(ErrorStepping, OffsetsFollowInsertionsAndRemovalsOfText) {
  // Places: line b's start (6), inside line b (8), line c (13).
  auto list = errorList({{6, 10}, {8, 11}, {13, 12}});
  start(list, 0);
  // Goes to an offset as a command would, storing the edited line.
  auto goTo = [this](int offset) {
    f.console.then(
        [this, offset] { gotoTextPos(f.ws(), static_cast<TextPos>(f.ws().textStart() + offset)); });
  };
  f.console.type("XY");  // two bytes before all three places
  goTo(8);
  f.console.then([&] {
    EXPECT_EQ(offsetOf(list, 0), 8);
    EXPECT_EQ(offsetOf(list, 1), 10);
    EXPECT_EQ(offsetOf(list, 2), 15);
  });
  f.console.type("Q");  // typed exactly at the first place: it stays, on the Q
  goTo(0);
  f.console.then([&] {
    EXPECT_EQ(offsetOf(list, 0), 8);
    EXPECT_EQ(offsetOf(list, 1), 11);
    EXPECT_EQ(offsetOf(list, 2), 16);
  });
  f.run("<F2>");
  EXPECT_EQ(f.text(), crlf("XYaaaa\nQbbbb\ncccc\n"));
  EXPECT_EQ(f.text()[offsetOf(list, 0)], 'Q');
  EXPECT_EQ(f.text()[offsetOf(list, 2)], 'c');
}

TEST_F(ErrorStepping, ARemovedStretchHoldsItsPlacesAtTheCutAndMovesLaterOnesBack) {
  auto list = errorList({{1, 10}, {7, 11}, {13, 12}});
  start(list, 0);
  f.params().blockBegin = TextPos(4);
  f.params().blockEnd = TextPos(10);
  f.params().modeFlags |= mode::kBlockShown;
  f.run("^KY");
  EXPECT_EQ(f.text(), crlf("aaaa\ncccc\n"));
  EXPECT_EQ(offsetOf(list, 0), 1) << "before the cut";
  EXPECT_EQ(offsetOf(list, 1), 4) << "inside the removed stretch: at the cut, still in order";
  EXPECT_EQ(offsetOf(list, 2), 7) << "behind it: back by the removed length";
  EXPECT_EQ(list[5], 0xEE) << "the reserved byte is not touched";
}

// The list follows every opening and closing of room, with the text starting
// at the text area.
TEST(ErrorListUpkeep, EachRecordFollowsTheChangeAndTheEndMarkerStopsTheWalk) {
  struct {
    uint16_t offset;
    int P;
    int d;
    uint16_t after;
  } cases[] = {
      {500, 100, +10, 510},  // after an opening: moves
      {100, 100, +10, 100},  // at the opening point: stays in front of the new text
      {99, 100, +10, 99},    // before: stays
      {500, 100, -10, 490},  // after a removal: moves back
      {110, 100, -10, 100},  // just behind the removed bytes: to the cut
      {105, 100, -10, 100},  // inside: held at the cut
      {5, 0, -200, 0},       // never before the text
      {65530, 0, +100, 65535},
  };
  for (const auto& c : cases) {
    Workspace w{};
    w.params.textStart = TextPos(kTextAreaStart);
    auto list = errorList({{c.offset, 1}});
    list.insert(list.end(), {1, 0x10, 0, 0, 0, 0});  // behind the end marker: not a record
    w.params.errorList = list.data();
    adjustPositions(w, static_cast<TextPos>(kTextAreaStart + c.P), c.d);
    EXPECT_EQ(offsetOf(list, 0), c.after) << c.offset << " at " << c.P << " by " << c.d;
    EXPECT_EQ(offsetOf(list, 2), 0x10);
  }
  Workspace w{};
  w.params.errorList = nullptr;
  adjustPositions(w, TextPos(kTextAreaStart), 5);  // no list: nothing to do
}

}  // namespace
}  // namespace kavrin::engine
