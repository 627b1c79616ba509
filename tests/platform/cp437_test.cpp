#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kavrin::platform {
namespace {

TEST(Cp437, EveryGlyphHasItsOwnCharacterAndMapsBack) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    char32_t u = cp437ToUnicode(static_cast<uint8_t>(b));
    EXPECT_TRUE(seen.insert(u).second) << "byte " << b << " shares its glyph";
    EXPECT_EQ(unicodeToCp437(u), b) << "byte " << b;
    // No control character goes out to the terminal.
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << b;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct {
    uint8_t byte;
    char32_t ch;
  } cases[] = {{0x00, U' '},      {0x01, U'\u263A'}, {0x07, U'\u2022'}, {0x1B, U'\u2190'},
               {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'},
               {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'}, {'A', U'A'}};
  for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode(c.byte), c.ch) << int(c.byte);
}

TEST(Cp437, LookAlikesAndMissingCharacters) {
  EXPECT_EQ(unicodeToCp437(U'\u03B2'), 0xE1);  // Greek beta shown as the sharp s
  EXPECT_EQ(unicodeToCp437(U'\u03BC'), 0xE6);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), -1);  // the euro sign
  EXPECT_EQ(unicodeToCp437(U'\U0001F600'), -1);
  EXPECT_EQ(unicodeToCp437(U' '), 0x20);  // not byte 0, whose glyph is also blank
}

TEST(Cp437, Utf8RoundTripAndMalformedSequences) {
  for (char32_t u : {U'a', U'\u00E9', U'\u2554', U'\U0001F600'}) {
    std::string s;
    appendUtf8(s, u);
    EXPECT_EQ(utf8SequenceLength(static_cast<uint8_t>(s[0])), static_cast<int>(s.size()));
    EXPECT_EQ(decodeUtf8(s), static_cast<int32_t>(u));
  }
  EXPECT_EQ(decodeUtf8("\xc0\xaf"), -1);          // overlong '/'
  EXPECT_EQ(decodeUtf8("\xe0\x80\xaf"), -1);      // overlong
  EXPECT_EQ(decodeUtf8("\xed\xa0\x80"), -1);      // surrogate
  EXPECT_EQ(decodeUtf8("\xf4\x90\x80\x80"), -1);  // past U+10FFFF
  EXPECT_EQ(decodeUtf8("\xc3\x28"), -1);          // bad continuation
  EXPECT_EQ(utf8SequenceLength(0x80), 0);
}

// A name is shown in PC bytes: each UTF-8 character the upper half shows as
// its byte, every other byte as itself.
TEST(Cp437, ShownPcBytesOfAName) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"caf\xc3\xa9.txt", "caf\x82.txt"},
      {"\xe2\x95\x94\xce\xb2", "\xc9\xe1"},      // a box corner; beta's look-alike
      {"5\xe2\x82\xac", "5\xe2\x82\xac"},        // no PC glyph for the euro sign
      {"\xe9t\xe9", "\xe9t\xe9"},                // Latin-1: no UTF-8
      {"\xc0\xaf\xc3", "\xc0\xaf\xc3"},          // overlong, cut short
      {"\x01\x7f\xc2\x9b", "\x01\x7f\xc2\x9b"},  // control characters
  };
  for (const Case& c : cases) {
    std::string shown;
    for (size_t at = 0; at < c.name.size();)
      shown.push_back(static_cast<char>(shownPcByte(c.name, at)));
    EXPECT_EQ(shown, c.shown) << c.name;
  }
}

// A line of plain text keeps every UTF-8 character and shows each control
// byte, and each byte outside UTF-8, as its PC glyph.
TEST(Cp437, PrintableTextShowsControlBytesAsGlyphs) {
  struct Case {
    std::string bytes, shown;
  } cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"bell\a.txt", "bell\u2022.txt"},
      {"report\n.txt", "report\u25D9.txt"},
      {"\x1b[2J\r\t\x7f", "\u2190[2J\u266A\u25CB\u2302"},
      {"caf\xc3\xa9 \xe2\x95\x94", "caf\u00E9 \u2554"},
      // A C1 control encoded in UTF-8 (CSI) shows as its two bytes' glyphs.
      {"a\xc2\x9b"
       "b",
       "a\u252C\u00A2b"},
      // Bytes that are no UTF-8 show one by one, the next character kept.
      {"\xff\xc3(", "\u00A0\u251C("},
      {"\xe2\x95", "\u0393\u00F2"},
  };
  for (const Case& c : cases) EXPECT_EQ(printableText(c.bytes), c.shown) << c.bytes;
}

}  // namespace
}  // namespace kavrin::platform
