// Texts that test a file's character map.
#pragma once

#include <string>

namespace kavrin::testing {

// 128 distinct Cyrillic characters (U+0400 to U+047F) in UTF-8: one more
// than a character map has free bytes, so that a file holding them is kept
// as bytes. Two lines of 64, `lineEnd` between them, so that each fits the
// line buffer as bytes.
inline std::string beyondTheMap(const char* lineEnd = "\n") {
  std::string s;
  for (char32_t ch = 0x400; ch < 0x480; ++ch) {
    if (ch == 0x440) s += lineEnd;
    s.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    s.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
  return s;
}

}  // namespace kavrin::testing
