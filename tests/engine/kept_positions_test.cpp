// Kept positions follow openings and removals of room.
#include "engine/text/kept_positions.h"

#include <gtest/gtest.h>

namespace kavrin::engine {
namespace {

struct Move {
  int before;
  int P;
  int d;
  int after;
};

class KeptPositions : public ::testing::TestWithParam<Move> {};

TEST_P(KeptPositions, EveryKeptPositionFollowsTheSameRule) {
  const Move& m = GetParam();
  Workspace w{};
  w.params.errorList = nullptr;
  for (const KeptPosition& k : keptPositions(w)) *k.pos = TextPos(m.before);
  adjustPositions(w, TextPos(m.P), m.d);
  for (const KeptPosition& k : keptPositions(w)) EXPECT_EQ(k.pos->value(), m.after) << k.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPositions,
    ::testing::Values(Move{2000, 1500, +10, 2010},  // after an opening: moves
                      Move{1500, 1500, +10, 1500},  // at the opening point: stays in front
                      Move{1499, 1500, +10, 1499},  // before: stays
                      Move{2000, 1500, -10, 1990},  // after a removal: moves back
                      Move{1510, 1500, -10, 1500},  // just behind the removed bytes: to P
                      Move{1500, 1500, -10, 1500},  // at the removal point: stays
                      Move{1505, 1500, -10, 1500},  // inside the removed stretch: held at P
                      Move{kTextAreaStart + 1, kTextAreaStart, -200,
                           kTextAreaStart}));  // never before the text

}  // namespace
}  // namespace kavrin::engine

#include "engine/base/workspace.h"
#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

TEST(KeptPositionsInTheLine, AMarkerStaysOnItsByteWhenItsLineChangesBehindIt) {
  testing::EditorFixture f;
  f.load(testing::crlf("abc\nnext\n"));
  // Marker 0 on the b; then the line grows and shrinks behind it.
  f.console.type("<Right>^K0<End>xyz<Down><Up><BS><BS><Down>^Q0");
  f.console.then([&f] { EXPECT_EQ(f.cursorOffset(), 1); });
  // Typing before it moves it with its byte.
  f.console.type("<Home>QQ<Down>^Q0");
  f.console.then([&f] { EXPECT_EQ(f.cursorOffset(), 3); });
  f.run("");
  EXPECT_EQ(f.text(), testing::crlf("QQabcx\nnext\n"));
}

}  // namespace
}  // namespace kavrin::engine
