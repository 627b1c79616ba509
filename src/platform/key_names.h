// Readable names of the PC keys that have no character code, by scan code,
// and the key-sequence notation built on them ("^K^B", "F7", "Ctrl-Left",
// "Alt-X", "Enter", "DEL"). Key charts print it and key files are written in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc_console.h"

namespace kavrin::platform {

// PC keyboard scan codes of the keys that the default key tables bind.
namespace scan {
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
}  // namespace scan

// The name of the key with this scan code ("Up", "Ctrl-Left", "F7",
// "Shift-F1", "Alt-X"), or "" when the PC keyboard has no such key.
std::string_view scanCodeName(uint8_t scanCode);
// The scan code of a key name as scanCodeName gives it.
std::optional<uint8_t> scanCodeOf(std::string_view name);

// A byte in the <xHH> form ("<x1B>"), and back: the byte its two hex digits
// ("1b", "FF") give, nothing for any other text.
std::string hexByteName(uint8_t byte);
std::optional<uint8_t> parseHexByte(std::string_view digits);

// A key sequence of 1 to 3 bytes in the byte form of the key tables.
struct KeySequence {
  uint8_t length = 0;
  uint8_t bytes[3] = {};
  bool operator==(const KeySequence&) const = default;
};

// The sequence in readable form: control bytes as ^X (Enter, Tab, Backspace,
// Esc and DEL by name when they come first), extended keys by name, other
// bytes as themselves or <xHH>. A named key after another key is set off by a
// blank ("^K F7").
std::string keySequenceName(const KeySequence& keys);
// The same without blanks, for a key file's columns; where the blank-free
// form would read back as other bytes, the bytes are written as <xHH>.
std::string compactKeySequenceName(const KeySequence& keys);

// One key of a sequence read from readable form.
struct ParsedKey {
  std::optional<KeySequence> keys;  // empty when the text is no key sequence
  std::string error;                // why, when empty
  // Letters after the first key that were written as letters ("^KB") and
  // stored as their control codes ("^K^B"), for the caller to mention.
  bool lettersTurnedToControl = false;
};
// Reads the readable form back, blanks between keys allowed. Longer than 3
// bytes is an error.
ParsedKey parseKeySequence(std::string_view text);

// The keystrokes of the keys that have both a character and a scan code.
inline constexpr Keystroke kEscKey{0x1B, 0x01};
inline constexpr Keystroke kEnterKey{0x0D, 0x1C};
inline constexpr Keystroke kTabKey{0x09, 0x0F};
inline constexpr Keystroke kBackspaceKey{0x08, 0x0E};
inline constexpr Keystroke kCtrlBackspaceKey{0x7F, 0x0E};  // DEL, the ^? of the notation
inline constexpr Keystroke kBreakKey{0, 0};

// The scan code for a key without a character code in the short names of
// the test and decoder notation: as scanCodeName gives them, with C-, S- and
// A- for Ctrl-, Shift- and Alt- ("C-Left", "S-F1"), Alt with a letter in
// either case, and NoPcChar for a
// character the PC set lacks. -1 for any other name.
int scanCodeFor(std::string_view name);

}  // namespace kavrin::platform
