// The PC screen as literal grids, for tests that compare whole rows: the
// characters of a region with a mark at the cursor, and the attributes of the
// same region as letters. A failing comparison then prints the whole region.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc_screen.h"

namespace kavrin::testing {

// The mark written into a character grid just before the cell under the
// cursor (a bar cursor): "ab|c" has the cursor on the 'c'.
inline constexpr char kCursorMark = '|';

// Rows first..last (0-based screen rows) joined with '\n', each row's blanks
// at the end dropped; kCursorMark stands before the cursor's cell when the
// cursor is inside the region (blanks up to the cursor are kept).
std::string screenRows(const platform::PcScreen& screen, int first, int last);

// One letter per attribute, and the letter for any attribute not listed.
struct AttrLegend {
  std::vector<std::pair<uint8_t, char>> letters;
  char other = '.';
  char letter(uint8_t attr) const;
};

// The attribute letters of rows first..last joined with '\n', `cols` cells
// from column `col` of each row.
std::string attrRows(const platform::PcScreen& screen, int first, int last,
                     const AttrLegend& legend, int col = 0, int cols = 80);

// The attribute letters of the region an expected grid covers: as many rows
// from `first` as `expected` has, and in each row as many cells as that row
// of `expected` has, so a table states only the cells it cares about.
std::string attrRowsLike(const platform::PcScreen& screen, int first, const std::string& expected,
                         const AttrLegend& legend);

}  // namespace kavrin::testing
