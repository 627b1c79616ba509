// Readable names of the PC keys that have no character code, by scan code,
// and the key-sequence notation built on them ("^K^B", "F7", "Ctrl-Left",
// "Alt-X", "Enter", "DEL"). Key charts print it and key files are written in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/pc_console.h"
#include "platform/scan_codes.h"

namespace kavrin::platform {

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

// The scan code for a key without a character code in the short names of
// the test and decoder notation: as scanCodeName gives them, with C-, S- and
// A- for Ctrl-, Shift- and Alt- ("C-Left", "S-F1"), Alt with a letter in
// either case, and NoPcChar for a
// character the PC set lacks. -1 for any other name.
int scanCodeFor(std::string_view name);

}  // namespace kavrin::platform
