#include "frontend/start_place.h"

#include <algorithm>

namespace kavrin::frontend {

uint16_t startOffset(std::string_view text, StartPlace place) {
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

}  // namespace kavrin::frontend
