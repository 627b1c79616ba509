// The byte values the engine gives a meaning of its own, and the letter and
// control-byte helpers. Everything here is plain ASCII: bytes above 7Fh are
// characters like any other and are never raised or folded.
#pragma once

#include <cstdint>

namespace kavrin::engine {

inline constexpr uint8_t kCtrlC = 0x03;  // also what Ctrl-Break reads as
inline constexpr uint8_t kBell = 0x07;
inline constexpr uint8_t kBackspace = 0x08;
// The bytes that shape lines in the text and the LineBuffer.
inline constexpr uint8_t kTAB = 0x09;
inline constexpr uint8_t kLF = 0x0A;
inline constexpr uint8_t kCR = 0x0D;
inline constexpr uint8_t kCtrlU = 0x15;
inline constexpr uint8_t kEsc = 0x1B;

constexpr bool isLowerLetter(uint8_t c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool isUpperLetter(uint8_t c) {
  return c >= 'A' && c <= 'Z';
}
// a-z raised to capitals; every other byte as it is.
constexpr uint8_t upper(uint8_t c) {
  return isLowerLetter(c) ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}
// Bytes below the blank: shown as ^ and a letter.
constexpr bool isControl(uint8_t c) {
  return c < 0x20;
}
// The control code a capital letter (or @ [ \ ] ^ _) is typed as: 'K' gives ^K.
constexpr uint8_t controlOf(uint8_t c) {
  return static_cast<uint8_t>(c & 0x1F);
}
// The character a control code is shown as after its ^: ^K shows as K.
constexpr uint8_t shownAsLetter(uint8_t control) {
  return static_cast<uint8_t>(control + 0x40);
}

}  // namespace kavrin::engine
