// Output before the terminal is taken over: plain lines on standard output,
// written at once so that they stand above anything the terminal shows later.
#pragma once

#include <string_view>

namespace kavrin::instance {

// Writes the text without a line end, as it is (a help text's line breaks).
void writePlain(std::string_view text);
// A line: any control byte in the text (a file name, a TERM value may hold
// one) shows as its PC glyph and never reaches the terminal raw.
void writePlainLine(std::string_view text);
// Writes such a line on standard error (for messages that must reach the
// user when standard output is redirected).
void writeErrorLine(std::string_view text);

}  // namespace kavrin::instance
