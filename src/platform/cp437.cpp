/*
 * Translates between PC bytes, Unicode characters and UTF-8. One constant table gives the glyph of
 * a byte; the way back searches a sorted copy of it, built on the first lookup that needs it and
 * only read afterwards. The UTF-8 side rests on utf8SequenceLength(): callers cut the text to the
 * length it gives, and decodeUtf8() accepts or refuses that piece as a whole. shownPcByte() and
 * printableText() join the two sides and step one byte at a time where a sequence does not decode.
 */
#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kavrin::platform {

namespace {

// The glyph of every CP437 byte as a Unicode character.
constexpr std::array<char16_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters that CP437 shows with the glyph of another letter: Greek beta
// as the sharp s, micro as mu, the ohm sign as omega, and so on.
constexpr std::pair<char16_t, uint8_t> kLookAlikes[] = {
    {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x2211, 0xE4},
    {0x2205, 0xED}, {0x03D5, 0xED}, {0x00F8, 0xED}, {0x2208, 0xEE},
};

// Sorted (character, byte) pairs for the way back; built once.
struct ReverseTable {
  std::array<std::pair<char16_t, uint8_t>, 256 + std::size(kLookAlikes)> entries{};
  // Entries in use, one fewer than the array holds because byte 0 is left out; sorting and
  // searching must stop here.
  size_t size = 0;

  ReverseTable() {
    // Byte 0 shows a blank but a typed space is 0x20, so 0 has no way back.
    for (int b = 1; b < 256; ++b) entries[size++] = {kGlyphs[b], static_cast<uint8_t>(b)};
    // None of these characters is in kGlyphs, so each character keeps exactly one byte.
    for (const auto& p : kLookAlikes) entries[size++] = p;
    std::sort(entries.begin(), entries.begin() + size);
  }
};

const ReverseTable& reverseTable() {
  static const ReverseTable table;
  return table;
}

}  // namespace

char32_t cp437ToUnicode(uint8_t byte) {
  return kGlyphs[byte];
}

int unicodeToCp437(char32_t ch) {
  if (ch < 0x80) return static_cast<int>(ch);
  // The keys are 16 bits wide: without this test the cast below would turn U+1263A into U+263A and
  // find byte 0x01.
  if (ch > 0xFFFF) return -1;
  const auto& t = reverseTable();
  auto end = t.entries.begin() + t.size;
  auto it = std::lower_bound(t.entries.begin(), end,
                             std::pair<char16_t, uint8_t>{static_cast<char16_t>(ch), 0});
  // The search stops at the next greater character when `ch` is absent: U+00A4 lands on U+00A5 and
  // gives -1.
  if (it == end || it->first != ch) return -1;
  return it->second;
}

uint8_t shownPcByte(std::string_view text, size_t& at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  const size_t n = lead < 0x80 ? 1 : static_cast<size_t>(utf8SequenceLength(lead));
  // A length of 0 (no valid lead) or a sequence cut off by the text's end falls through to the
  // single byte.
  if (n > 1 && text.size() - at >= n) {
    const int32_t ch = decodeUtf8(text.substr(at, n));
    const int pc = ch >= 0x80 ? unicodeToCp437(static_cast<char32_t>(ch)) : -1;
    // Refuses -1 and also glyphs of the control bytes: U+2022 maps to 0x07, so its lead 0xE2 is
    // returned instead and `at` moves by one. U+00E9 (C3 A9) gives 0x82 and moves it by two.
    if (pc >= 0x80) {
      at += n;
      return static_cast<uint8_t>(pc);
    }
  }
  ++at;
  return lead;
}

void appendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out.push_back(static_cast<char>(ch));
  } else if (ch < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else if (ch < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (ch >> 12)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (ch >> 18)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((ch >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
}

int utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xC2) return 0;  // continuation bytes, and C0/C1 which only start overlong forms
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  // 0xF5 would begin at U+140000, beyond the last character.
  if (lead < 0xF5) return 4;
  return 0;
}

int32_t decodeUtf8(std::string_view seq) {
  if (seq.empty()) return -1;
  auto lead = static_cast<uint8_t>(seq[0]);
  int n = utf8SequenceLength(lead);
  if (n == 0 || static_cast<size_t>(n) != seq.size()) return -1;
  if (n == 1) return lead;
  // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for two, three or four bytes.
  int32_t cp = lead & (0x7F >> n);
  for (int i = 1; i < n; ++i) {
    auto c = static_cast<uint8_t>(seq[i]);
    if ((c & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (c & 0x3F);
  }
  // The least character that needs n bytes, indexed by n; E0 9F BF decodes to 0x7FF, below 0x800,
  // and is refused as overlong.
  static constexpr int32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return cp;
}

std::string printableText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    auto lead = static_cast<uint8_t>(bytes[i]);
    size_t n = static_cast<size_t>(utf8SequenceLength(lead));
    int32_t cp = n > 0 && i + n <= bytes.size() ? decodeUtf8(bytes.substr(i, n)) : -1;
    // The first test also catches the -1 of a malformed or cut-off sequence.
    bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
    if (control) {
      appendUtf8(out, cp437ToUnicode(lead));
      // Only the lead is consumed, even for a two-byte C1 character: C2 9B shows as U+252C, then
      // 9B alone as U+00A2.
      ++i;
    } else {
      out.append(bytes.substr(i, n));
      i += n;
    }
  }
  return out;
}

}  // namespace kavrin::platform
