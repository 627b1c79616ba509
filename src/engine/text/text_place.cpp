#include "engine/text/text_place.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace kavrin::engine {

namespace {

constexpr unsigned long kMaxNumber = std::numeric_limits<unsigned long>::max();

// A number of one or more digits and nothing else, at least 1.
bool readCount(std::string_view digits, unsigned long& value) {
  if (digits.empty()) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec == std::errc::result_out_of_range) value = kMaxNumber;
  return end == digits.data() + digits.size() && value >= 1;
}

}  // namespace

std::optional<TextPlace> readTextPlace(std::string_view text) {
  TextPlace place;
  const size_t colon = text.find(':');
  const bool read = colon == text.npos ? readCount(text, place.line)
                                       : readCount(text.substr(0, colon), place.line) &&
                                             readCount(text.substr(colon + 1), place.column);
  if (!read) return std::nullopt;
  return place;
}

uint16_t placeOffset(std::string_view text, TextPlace place) {
  size_t start = 0;
  // A final line break starts no further line: the last line is the one
  // holding the text's last byte.
  const size_t lastBreakable = text.empty() ? 0 : text.size() - 1;
  for (unsigned long line = 1; line < place.line; ++line) {
    const size_t lf = text.find('\n', start);
    if (lf == text.npos || lf >= lastBreakable) break;
    start = lf + 1;
  }
  size_t end = std::min(text.find('\n', start), text.size());
  if (end > start && text[end - 1] == '\r') --end;
  const size_t offset = start + std::min<size_t>(place.column - 1, end - start);
  return static_cast<uint16_t>(std::min<size_t>(offset, UINT16_MAX));
}

}  // namespace kavrin::engine
