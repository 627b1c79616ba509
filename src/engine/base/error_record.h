// The caller's ErrorList: 6-byte records, each a 1 (an entry follows; any
// other byte ends the list), the text offset of the error place and the error
// number, both 16-bit little-endian whatever the host's byte order, and a
// byte the engine does not read.
#pragma once

#include <cstdint>

namespace kavrin::engine {

// One record of the list, read and written in place.
class ErrorRecord {
 public:
  static constexpr int kSize = 6;
  explicit ErrorRecord(uint8_t* bytes) : b_(bytes) {}
  bool isEntry() const { return b_[0] == 1; }
  uint16_t textOffset() const { return static_cast<uint16_t>(b_[1] | (b_[2] << 8)); }
  void setTextOffset(uint16_t v) {
    b_[1] = static_cast<uint8_t>(v);
    b_[2] = static_cast<uint8_t>(v >> 8);
  }
  uint16_t errorNumber() const { return static_cast<uint16_t>(b_[3] | (b_[4] << 8)); }
  ErrorRecord next() const { return ErrorRecord(b_ + kSize); }

 private:
  uint8_t* b_;
};

}  // namespace kavrin::engine
