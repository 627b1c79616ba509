// The PC screen as literal grids, for tests that compare whole rows: the
// characters of a region with a mark at the cursor, and the attributes of the
// same region as letters. A failing comparison then prints the whole region.
// Header-only, so that the platform tests, which link only the in-memory
// console, can use it too.
#pragma once

#include <algorithm>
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
inline std::string screenRows(const platform::PcScreen& screen, int first, int last) {
  std::string out;
  for (int r = first; r <= last; ++r) {
    std::string s = screen.rowText(r);
    size_t keep = s.find_last_not_of(' ') + 1;
    if (screen.cursorRow() == r && screen.cursorCol() < screen.cols()) {
      const auto col = static_cast<size_t>(screen.cursorCol());
      s.insert(col, 1, kCursorMark);
      keep = std::max(keep, col) + 1;  // the mark, and the cells before it
    }
    s.erase(keep);
    if (r > first) out += '\n';
    out += s;
  }
  return out;
}

// One letter per attribute, and the letter for any attribute not listed.
struct AttrLegend {
  std::vector<std::pair<uint8_t, char>> letters;
  char other = '.';

  char letter(uint8_t attr) const {
    for (const auto& [a, l] : letters)
      if (a == attr) return l;
    return other;
  }
};

// The attribute letters of rows first..last joined with '\n', `cols` cells
// from column `col` of each row.
inline std::string attrRows(const platform::PcScreen& screen, int first, int last,
                            const AttrLegend& legend, int col = 0, int cols = 80) {
  std::string out;
  for (int r = first; r <= last; ++r) {
    if (r > first) out += '\n';
    for (int c = col; c < col + cols && c < screen.cols(); ++c)
      out += legend.letter(screen.at(c, r).attr);
  }
  return out;
}

// The attribute letters of the region an expected grid covers: as many rows
// from `first` as `expected` has, and in each row as many cells as that row
// of `expected` has, so a table states only the cells it cares about.
inline std::string attrRowsLike(const platform::PcScreen& screen, int first,
                                const std::string& expected, const AttrLegend& legend) {
  std::string out;
  int r = first;
  size_t from = 0;
  for (;;) {
    const size_t end = expected.find('\n', from);
    const size_t width = (end == std::string::npos ? expected.size() : end) - from;
    if (r > first) out += '\n';
    out += attrRows(screen, r, r, legend, 0, static_cast<int>(width));
    if (end == std::string::npos) break;
    from = end + 1;
    ++r;
  }
  return out;
}

}  // namespace kavrin::testing
