// PC keyboard scan codes of the keys without a character code, as constants:
// the key decoder turns terminal bytes into them and the default key tables
// are written with them. Their readable names are in key_names.h.
#pragma once

#include <array>
#include <cstdint>

namespace kavrin::platform {

// The scan codes that the default key tables bind.
namespace scan {
inline constexpr uint8_t kCtrlAt = 0x03;
inline constexpr uint8_t kShiftTab = 0x0F;
inline constexpr uint8_t kAltE = 0x12;
inline constexpr uint8_t kAltR = 0x13;
inline constexpr uint8_t kAltU = 0x16;
inline constexpr uint8_t kAltH = 0x23;
inline constexpr uint8_t kAltX = 0x2D;
inline constexpr uint8_t kF1 = 0x3B;
inline constexpr uint8_t kF7 = 0x41;
inline constexpr uint8_t kF8 = 0x42;
inline constexpr uint8_t kHome = 0x47;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kPgUp = 0x49;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kEnd = 0x4F;
inline constexpr uint8_t kDown = 0x50;
inline constexpr uint8_t kPgDn = 0x51;
inline constexpr uint8_t kIns = 0x52;
inline constexpr uint8_t kDel = 0x53;
inline constexpr uint8_t kCtrlLeft = 0x73;
inline constexpr uint8_t kCtrlRight = 0x74;
inline constexpr uint8_t kCtrlEnd = 0x75;
inline constexpr uint8_t kCtrlPgDn = 0x76;
inline constexpr uint8_t kCtrlHome = 0x77;
inline constexpr uint8_t kCtrlPgUp = 0x84;
inline constexpr uint8_t kCtrlUp = 0x8D;
inline constexpr uint8_t kCtrlDown = 0x91;
inline constexpr uint8_t kCtrlIns = 0x92;
inline constexpr uint8_t kCtrlDel = 0x93;
}  // namespace scan

// Alt with a letter: scan codes by letter A..Z (the keys' places on the
// keyboard, row by row).
inline constexpr std::array<uint8_t, 26> kAltLetterScan = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Alt with a digit: Alt-1..Alt-9 are 78h..80h, Alt-0 is 81h.
constexpr uint8_t altDigitScan(int digit) {
  return static_cast<uint8_t>(digit == 0 ? 0x81 : 0x78 + digit - 1);
}

// The function keys F1..F12, alone and with one modifier.
enum class FnModifier : uint8_t { kNone, kShift, kCtrl, kAlt };
constexpr uint8_t functionKeyScan(int n, FnModifier mod) {
  constexpr uint8_t kF1To10[] = {0x3B, 0x54, 0x5E, 0x68};
  constexpr uint8_t kF11[] = {0x85, 0x87, 0x89, 0x8B};
  const auto m = static_cast<int>(mod);
  return static_cast<uint8_t>(n <= 10 ? kF1To10[m] + n - 1 : kF11[m] + n - 11);
}

}  // namespace kavrin::platform
