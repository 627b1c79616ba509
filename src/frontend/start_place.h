// Where the cursor starts in a loaded text, from a line and column given on
// the command line.
#pragma once

#include <cstdint>
#include <string_view>

#include "frontend/command_line.h"

namespace kavrin::frontend {

// The offset of the place in the text as the editor holds it (lines ended by
// LF, the CR before it not counted as a column). A line past the end is the
// last line, the line of the text's last byte; a column past the line's end
// is its end. Column COL is the COL-th byte of the line: a TAB counts as one.
uint16_t startOffset(std::string_view text, StartPlace place);

}  // namespace kavrin::frontend
