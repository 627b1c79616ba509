// The texts of a build's diagnostics as the engine's error-text source shows
// them: "Error " and the number are the engine's, the text is cut to what
// is left of the message row, in the screen's character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "make/diagnostic_parser.h"

namespace kavrin::make {

// Makes the texts of `diagnostics` (numbered from 1) the ones errorText gives,
// each cut to fit a message row of `rowWidth` columns after "Error N: ".
// Replaces the texts of an earlier build.
void setErrorTexts(const std::vector<Diagnostic>& diagnostics, int rowWidth);

// Makes the text of the first of `numbers` name each of them, in order
// ("W191 indentation contains tabs; E101 indentation contains mixed ..."),
// cut as setErrorTexts cuts: the numbers share one place and one record.
void joinErrorTexts(const std::vector<uint16_t>& numbers);

// The text for an error number, NUL-terminated; "" for a number without one.
// The engine's ErrorTextSource.
const char* errorText(uint16_t number);

// UTF-8 text in the screen's character set (CP437), at most `width`
// characters: a character the set lacks shows as "?" (the typographic quotes
// as their plain forms), a control character as a blank.
std::string screenText(std::string_view utf8, size_t width);

}  // namespace kavrin::make
