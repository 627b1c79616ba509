// A place in the text named by its line and column, as +LINE:COL names it on
// the command line and the GotoLine prompt takes it, and the offset it stands
// for in the text as the editor holds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavrin::engine {

// A line and a column of the text, both counted from 1. Column 1 is the
// line's start.
struct TextPlace {
  unsigned long line = 1;
  unsigned long column = 1;
  bool operator==(const TextPlace&) const = default;
};

// "LINE" or "LINE:COL": numbers of digits alone, each at least 1; a number
// too large to hold is taken as the largest (a line past the end is the
// last). Nothing for any other text.
std::optional<TextPlace> readTextPlace(std::string_view text);

// The offset of the place in the text as the editor holds it (lines ended by
// LF, the CR before it not counted as a column). A line past the end is the
// last line, the line of the text's last byte; a column past the line's end
// is its end. Column COL is the COL-th byte of the line: a TAB counts as one.
uint16_t placeOffset(std::string_view text, TextPlace place);

}  // namespace kavrin::engine
