// The character map of one text: which character each of the 256 text bytes
// stands for.
//
// The editor holds every character as one byte. Bytes below 80 hex are
// ASCII (and the control bytes, which ^P enters as themselves); a byte of
// the upper half (80-FF) is its PC character. A UTF-8 text may hold
// characters the PC set lacks: each distinct one is given a byte of the
// upper half whose own PC character the text does not hold, so that the
// engine, which makes no difference among the upper half's bytes, edits it
// as one character. FF is never given away (the key tables' empty slots hold
// it), nor is a byte given away twice.
//
// A text kept as bytes (a PC file, Latin-1, or a UTF-8 file with more such
// characters than free bytes) has the plain PC map and takes no character.
//
// Everything a signal handler reads (charOf, utf8Of) lies in plain arrays
// inside the object: no lookup allocates.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavrin::platform {

class CharMap {
 public:
  // The first and last byte that can be given to a character.
  static constexpr uint8_t kFirstGiven = 0x80;
  static constexpr uint8_t kLastGiven = 0xFE;

  // The map of a text kept as bytes.
  CharMap() { reset(false); }

  // Back to the plain PC map, nothing given; `takes` says whether the text
  // is UTF-8 and takes characters the PC set lacks.
  void reset(bool takes);
  // True for a UTF-8 text: characters outside the PC set can be given bytes.
  bool takesCharacters() const { return takes_; }

  // The character the text byte stands for.
  char32_t charOf(uint8_t b) const { return chars_[b]; }
  // The byte that stands for `ch` in the text, or -1 when none does yet. In
  // a UTF-8 text only a character's exact PC byte (or the byte given to it)
  // stands for it; in a text kept as bytes a look-alike's PC byte does too
  // (Greek beta as the sharp s), as a PC file can hold nothing better.
  int byteOf(char32_t ch) const;
  // byteOf, or in a UTF-8 text a free byte given to `ch` from now on; -1
  // when no byte is free or the text is kept as bytes. A character that
  // comes in as its own PC byte keeps that byte from being given away.
  int take(char32_t ch);
  // Marks an upper-half byte as holding its own PC character in the text,
  // so that it is never given away.
  void keepOwn(uint8_t b);

  // The character of a byte in UTF-8, as a save writes it.
  std::string_view utf8Of(uint8_t b) const {
    return {utf8_[b].data(), static_cast<size_t>(utf8Len_[b])};
  }
  // The UTF-8 text a terminal cell shows for the byte: its character, or a
  // one-column stand-in for one that terminals draw in two columns or none.
  std::string_view shownOf(uint8_t b) const {
    return {shown_[b].data(), static_cast<size_t>(shownLen_[b])};
  }
  // The byte's character in lower case, so that two bytes whose characters
  // differ only in case have the same fold (ASCII included).
  char32_t caseFoldOf(uint8_t b) const;
  // True when the byte was given to a character outside the PC set.
  bool given(uint8_t b) const { return given_[b]; }
  // The number of bytes still free to be given.
  int freeCount() const;
  // The number of bytes given to characters.
  int givenCount() const { return static_cast<int>(given_.count()); }
  // Grows each time a byte is given, so that a view of the screen knows its
  // glyphs changed.
  uint32_t generation() const { return generation_; }

 private:
  void give(uint8_t b, char32_t ch);
  void setGlyphs(uint8_t b);
  int givenByteOf(char32_t ch) const;

  // Slots of the table from given characters to their bytes (open
  // addressing; twice the most that can be given, so probes stay short).
  static constexpr size_t kSlots = 256;
  struct Slot {
    char32_t ch = 0;  // 0: empty (a given character is never below 80 hex)
    uint8_t byte = 0;
  };

  bool takes_ = false;
  uint32_t generation_ = 0;
  std::array<char32_t, 256> chars_{};
  std::array<std::array<char, 4>, 256> utf8_{};
  std::array<uint8_t, 256> utf8Len_{};
  // A mark on its circle: two characters, seven bytes at most.
  std::array<std::array<char, 8>, 256> shown_{};
  std::array<uint8_t, 256> shownLen_{};
  std::bitset<256> given_;
  std::bitset<256> ownKept_;
  std::array<Slot, kSlots> slots_{};
};

// The PC byte of the upper half whose glyph is exactly `ch`, or -1 (ASCII,
// look-alikes and characters outside the PC set have none).
int exactUpperHalfByte(char32_t ch);

// Every character of
// `utf8` (valid UTF-8) taken into `map`, which must take characters. False,
// the map unchanged, when they do not all fit. `room` is set to the number
// of bytes that were free for them.
bool takeAll(CharMap& map, std::string_view utf8, int* room = nullptr);

// The byte a text shows for the character at `at` of UTF-8 text from this
// platform (a file name, a message), `at` moved past it: through the map,
// taking a byte where one is free; a byte that is not part of a character,
// or a character with no byte, shows as its own PC glyph byte by byte.
uint8_t shownByte(CharMap* map, std::string_view text, size_t& at);

}  // namespace kavrin::platform
