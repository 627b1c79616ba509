// A build log's lines as the parser reads them: views into the output,
// cleaned of what terminals and log stamps add.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrin::make {

// The length of a time stamp at the start of `line` with the blanks after
// it, or 0: a time of day ("23:48:16", "[23:48:16.120]") or an ISO date and
// time ("2026-12-29T23:48:16Z", "2026-12-29 23:48:16,5+01:00"). A stamp
// must be followed by a blank or end the line.
size_t timestampLength(std::string_view line);

// The line as the parser reads it: without terminal colour and hyperlink
// sequences, without a CR at its end and without a time stamp in front.
// A view of `raw` when nothing had to be taken out of the middle, else of
// `scratch`.
std::string_view cleanLine(std::string_view raw, std::string& scratch);

}  // namespace kavrin::make
