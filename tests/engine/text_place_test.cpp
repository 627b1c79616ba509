// Where a line and column (+LINE:COL at start, the GotoLine prompt) put the
// cursor in a text as the editor holds it.
#include "engine/text/text_place.h"

#include <gtest/gtest.h>

#include <string>

namespace kavrin::engine {
namespace {

struct PlaceCase {
  const char* name;
  std::string text;  // as the editor holds it
  TextPlace place;
  uint16_t offset;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.name;
}

class PlaceOffset : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceOffset, IsThePlaceInTheText) {
  EXPECT_EQ(placeOffset(GetParam().text, GetParam().place), GetParam().offset);
}

INSTANTIATE_TEST_SUITE_P(
    , PlaceOffset,
    ::testing::Values(PlaceCase{"EmptyText", "", {5, 3}, 0},
                      PlaceCase{"FirstLine", "one\r\ntwo\r\n", {1, 1}, 0},
                      PlaceCase{"SecondLine", "one\r\ntwo\r\n", {2, 1}, 5},
                      PlaceCase{"Column", "one\r\ntwo\r\n", {2, 3}, 7},
                      PlaceCase{"ColumnPastTheEndIsTheEnd", "one\r\ntwo\r\n", {2, 40}, 8},
                      PlaceCase{"TabIsOneColumn", "\tx\r\n", {1, 2}, 1},
                      PlaceCase{"LinePastTheEndIsTheLast", "one\r\ntwo\r\n", {99, 1}, 5},
                      PlaceCase{"LastLineWithoutBreak", "one\r\ntwo", {2, 9}, 8},
                      PlaceCase{"LastOfEmptyLines", "\r\n\r\n", {9, 1}, 2},
                      PlaceCase{"BareLineFeeds", "a\nb\nc", {3, 1}, 4},
                      PlaceCase{"LargestLine", "a\r\nb\r\n", {~0UL, ~0UL}, 4}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kavrin::engine
