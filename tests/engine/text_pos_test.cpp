// Text positions: moved by counts modulo 2^16, measured against each other,
// and never mixed up with plain numbers.
#include "engine/base/text_pos.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "engine/base/workspace.h"

namespace kavrin::engine {
namespace {

// A LineBuffer column, a length or a count does not become a position, nor a
// position a number, without saying so.
static_assert(!std::is_convertible_v<LineCol, TextPos>);
static_assert(!std::is_convertible_v<int, TextPos>);
static_assert(!std::is_convertible_v<TextPos, int>);
static_assert(!std::is_convertible_v<TextPos, uint16_t>);
// The record keeps its positions as two bytes each, in their places.
static_assert(sizeof(EngineParams::textEnd) == 2 && std::is_trivially_copyable_v<TextPos>);

TEST(TextPos, MovesModulo65536AndMeasuresExactly) {
  struct Case {
    int from, count, to;
  } cases[] = {
      {1123, 5, 1128},
      {0xFFFF, 1, 0},        // past the last position: wraps to 0
      {0, -1, 0xFFFF},       // before position 0: wraps to the last
      {0xFFFD, 0x10003, 0},  // a count of more than 2^16
  };
  for (const Case& c : cases) {
    TextPos p(c.from);
    EXPECT_EQ((p + c.count).value(), c.to) << c.from << " + " << c.count;
    p += c.count;
    EXPECT_EQ(p.value(), c.to) << c.from << " += " << c.count;
    EXPECT_EQ((TextPos(c.to) - c.count).value(), c.from & 0xFFFF) << c.to << " - " << c.count;
  }
  // The distance between two positions is their exact difference, negative
  // when the first lies before the second, as room counts need it.
  EXPECT_EQ(TextPos(1200) - TextPos(1123), 77);
  EXPECT_EQ(TextPos(1123) - TextPos(1200), -77);
  EXPECT_LT(TextPos(0x7FFF), TextPos(0x8000)) << "positions compare as unsigned numbers";
  EXPECT_EQ(TextPos(-1), TextPos(0xFFFF));
}

}  // namespace
}  // namespace kavrin::engine
