#include "platform/char_map.h"

#include <utf8proc.h>

#include <string>

#include "platform/cp437.h"

namespace kavrin::platform {

namespace {

// Every glyph of the PC's upper half is a character below U+2600.
constexpr char32_t kUpperHalfGlyphsEnd = 0x2600;

// The way back for the upper half, built once from the glyphs themselves so
// that only the exact character of each byte has one: look-alikes, which
// would come back as another character, have none.
struct UpperHalfBytes {
  std::array<uint8_t, kUpperHalfGlyphsEnd> byteOf{};  // 0: none

  UpperHalfBytes() {
    for (int b = 0x80; b < 0x100; ++b) {
      char32_t ch = cp437ToUnicode(static_cast<uint8_t>(b));
      if (ch < kUpperHalfGlyphsEnd) byteOf[ch] = static_cast<uint8_t>(b);
    }
  }
};

const UpperHalfBytes& upperHalfBytes() {
  static const UpperHalfBytes table;
  return table;
}

// The order in which free bytes are given: the box-drawing and block glyphs
// first, then Greek and mathematics, and the accented letters last, since a
// UTF-8 text is least likely to hold (or be typed) the first ones.
constexpr uint8_t kGivingOrder[][2] = {{0xB0, 0xDF}, {0xE0, 0xFE}, {0x80, 0xAF}};

// Stand-ins for characters a terminal would not draw in exactly one column:
// a wide one (CJK, most emoji) shows as a dotted square, a combining mark on
// a dotted circle, and an invisible or controlling one (format characters,
// C1 controls, line separators, unassigned code points) as a square lozenge,
// so that none moves the columns behind it or acts on the terminal.
constexpr char32_t kWideStandIn = 0x2B1A;
constexpr char32_t kMarkBase = 0x25CC;
constexpr char32_t kInvisibleStandIn = 0x2311;

// Character widths and classes come from utf8proc: glibc's wcwidth answers
// only under a UTF-8 locale (-1 for every character beyond ASCII under "C"),
// while the editor must show a file the same under any locale.
std::string shownText(char32_t ch) {
  std::string out;
  if (ch < 0x80) {
    appendUtf8(out, ch);
    return out;
  }
  const auto cp = static_cast<utf8proc_int32_t>(ch);
  switch (utf8proc_category(cp)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
      appendUtf8(out, kInvisibleStandIn);
      return out;
    default:
      break;
  }
  const int width = utf8proc_charwidth(cp);
  if (width == 0) {
    appendUtf8(out, kMarkBase);
    appendUtf8(out, ch);
  } else if (width > 1) {
    appendUtf8(out, kWideStandIn);
  } else {
    appendUtf8(out, ch);
  }
  return out;
}

template <size_t N>
void store(std::array<char, N>& to, uint8_t& len, std::string_view s) {
  len = static_cast<uint8_t>(s.size() < to.size() ? s.size() : to.size());
  for (size_t i = 0; i < len; ++i) to[i] = s[i];
}

// The slot a given character's search starts at.
size_t slotOf(char32_t ch) {
  return (static_cast<uint32_t>(ch) * 2654435761u) >> 24;
}

}  // namespace

int exactUpperHalfByte(char32_t ch) {
  if (ch < 0x80 || ch >= kUpperHalfGlyphsEnd) return -1;
  const uint8_t b = upperHalfBytes().byteOf[ch];
  return b ? b : -1;
}

void CharMap::reset(bool takes) {
  takes_ = takes;
  ++generation_;
  given_.reset();
  ownKept_.reset();
  slots_ = {};
  for (int b = 0; b < 256; ++b) {
    chars_[b] = cp437ToUnicode(static_cast<uint8_t>(b));
    setGlyphs(static_cast<uint8_t>(b));
  }
  // NUL is held as itself; it shows as a blank.
  chars_[0] = 0;
  utf8_[0] = {};
  utf8Len_[0] = 1;
}

void CharMap::setGlyphs(uint8_t b) {
  const char32_t ch = chars_[b];
  std::string utf;
  // Below 80 a byte is written as itself: ASCII and the control bytes.
  if (b < 0x80)
    utf.push_back(static_cast<char>(b));
  else
    appendUtf8(utf, ch);
  store(utf8_[b], utf8Len_[b], utf);
  // The PC glyphs are shown as they are; only given characters may need a
  // stand-in.
  std::string shown;
  if (given_[b]) {
    shown = shownText(ch);
  } else {
    appendUtf8(shown, ch);
  }
  store(shown_[b], shownLen_[b], shown);
}

int CharMap::givenByteOf(char32_t ch) const {
  for (size_t i = slotOf(ch);; i = (i + 1) % kSlots) {
    if (slots_[i].ch == 0) return -1;
    if (slots_[i].ch == ch) return slots_[i].byte;
  }
}

int CharMap::byteOf(char32_t ch) const {
  if (ch < 0x80) return static_cast<int>(ch);
  if (!takes_) return unicodeToCp437(ch);
  if (!given_.none()) {
    const int b = givenByteOf(ch);
    if (b >= 0) return b;
  }
  const int own = exactUpperHalfByte(ch);
  return own >= 0 && !given_[static_cast<size_t>(own)] ? own : -1;
}

char32_t CharMap::caseFoldOf(uint8_t b) const {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(chars_[b])));
}

void CharMap::keepOwn(uint8_t b) {
  if (b >= kFirstGiven && !given_[b]) ownKept_[b] = true;
}

int CharMap::freeCount() const {
  int n = 0;
  for (int b = kFirstGiven; b <= kLastGiven; ++b) n += !given_[b] && !ownKept_[b];
  return n;
}

void CharMap::give(uint8_t b, char32_t ch) {
  given_[b] = true;
  chars_[b] = ch;
  size_t i = slotOf(ch);
  while (slots_[i].ch != 0) i = (i + 1) % kSlots;
  slots_[i] = {ch, b};
  setGlyphs(b);
  ++generation_;
}

int CharMap::take(char32_t ch) {
  const int b = byteOf(ch);
  if (b >= 0) {
    if (takes_) keepOwn(static_cast<uint8_t>(b));
    return b;
  }
  if (!takes_ || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return -1;
  for (const auto& range : kGivingOrder) {
    for (int f = range[0]; f <= range[1]; ++f) {
      if (given_[f] || ownKept_[f]) continue;
      give(static_cast<uint8_t>(f), ch);
      return f;
    }
  }
  return -1;
}

bool takeAll(CharMap& map, std::string_view utf8, int* room) {
  // First what the text holds: its own PC characters keep their bytes, and
  // the others are counted before any byte is given, so that a character
  // further on never finds its own byte gone to one before it.
  CharMap trial = map;
  std::array<char32_t, CharMap::kLastGiven - CharMap::kFirstGiven + 1> wanted{};
  size_t count = 0;
  bool fits = true;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const int n = utf8SequenceLength(lead);
    const int32_t ch = n > 0 ? decodeUtf8(utf8.substr(i, static_cast<size_t>(n))) : -1;
    i += n > 0 ? static_cast<size_t>(n) : 1;
    if (ch < 0) continue;
    const int b = trial.byteOf(static_cast<char32_t>(ch));
    if (b >= 0) {
      trial.keepOwn(static_cast<uint8_t>(b));
      continue;
    }
    bool seen = false;
    for (size_t k = 0; k < count && !seen; ++k) seen = wanted[k] == static_cast<char32_t>(ch);
    if (seen) continue;
    if (count >= wanted.size()) {
      fits = false;
      ++count;
      continue;
    }
    wanted[count++] = static_cast<char32_t>(ch);
  }
  // The own characters found later may have claimed bytes a wanted one
  // would take: count again against what is now free.
  if (fits && count > static_cast<size_t>(trial.takesCharacters() ? trial.freeCount() : 0))
    fits = false;
  if (room) *room = trial.freeCount();
  if (!fits) return false;
  for (size_t k = 0; k < count; ++k) trial.take(wanted[k]);
  map = trial;
  return true;
}

uint8_t shownByte(CharMap* map, std::string_view text, size_t& at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  const size_t n = lead < 0x80 ? 1 : static_cast<size_t>(utf8SequenceLength(lead));
  if (n > 1 && text.size() - at >= n) {
    const int32_t ch = decodeUtf8(text.substr(at, n));
    int b = -1;
    if (ch >= 0x80)
      b = map ? map->take(static_cast<char32_t>(ch)) : unicodeToCp437(static_cast<char32_t>(ch));
    if (b >= 0x80) {
      at += n;
      return static_cast<uint8_t>(b);
    }
  }
  ++at;
  return lead;
}

}  // namespace kavrin::platform
