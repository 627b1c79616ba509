/*
 * Turns rows of a PC screen into newline-joined strings, either characters with the cursor marked
 * or attributes as legend letters. attrRowsLike sizes its region from an expected grid and has
 * attrRows render it row by row.
 */
#include "support/screen_grid.h"

#include <algorithm>

namespace kavrin::testing {

std::string screenRows(const platform::PcScreen& screen, int first, int last) {
  std::string out;
  for (int r = first; r <= last; ++r) {
    std::string s = screen.rowText(r);
    const bool cursorHere = screen.cursorRow() == r && screen.cursorCol() < screen.cols();
    // On a blank row npos + 1 wraps to 0, so nothing is kept unless the cursor is there.
    size_t keep = s.find_last_not_of(' ') + 1;
    if (cursorHere) {
      const auto col = static_cast<size_t>(screen.cursorCol());
      s.insert(col, 1, kCursorMark);
      // For "ab" with the cursor at column 5, keep goes from 2 to 6.
      keep = std::max(keep, col) + 1;  // the mark, and the cells before it
    }
    s.erase(keep);
    if (r > first) out += '\n';
    out += s;
  }
  return out;
}

char AttrLegend::letter(uint8_t attr) const {
  // The first match wins if an attribute is listed twice.
  for (const auto& [a, l] : letters)
    if (a == attr) return l;
  return other;
}

std::string attrRows(const platform::PcScreen& screen, int first, int last,
                     const AttrLegend& legend, int col, int cols) {
  std::string out;
  for (int r = first; r <= last; ++r) {
    if (r > first) out += '\n';
    for (int c = col; c < col + cols && c < screen.cols(); ++c)
      out += legend.letter(screen.at(c, r).attr);
  }
  return out;
}

std::string attrRowsLike(const platform::PcScreen& screen, int first, const std::string& expected,
                         const AttrLegend& legend) {
  std::string out;
  int r = first;
  size_t from = 0;
  for (;;) {
    const size_t end = expected.find('\n', from);
    // "ab\n\nabc" gives widths 2, 0 and 3; a trailing newline adds an empty last row.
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
