// The character map of a text: which byte a character outside the PC set
// gets, when there is none, and what a save and the screen make of a byte.
#include "platform/char_map.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace kavrin::platform {
namespace {

std::string utf8(char32_t ch) {
  std::string s;
  appendUtf8(s, ch);
  return s;
}

CharMap utf8Map() {
  CharMap map;
  map.reset(true);
  return map;
}

struct TakeCase {
  const char* what;
  std::string text;  // taken first, as a loaded file is
  char32_t typed;    // then taken, as a typed character is
  int byte;
};

const TakeCase kTakeCases[] = {
    {"ASCII is itself", "", U'x', 'x'},
    {"a PC character is its own byte", "", U'\u00E9', 0x82},
    {"outside the PC set: the first box-drawing byte", "", U'\u2014', 0xB0},
    {"a byte the text holds as itself is not given", utf8(U'\u2591'), U'\u2014', 0xB1},
    {"the same character, the same byte", utf8(U'\u2014'), U'\u2014', 0xB0},
    // The PC character of a given byte is now a character like any other.
    {"a PC character whose byte was given takes another", utf8(U'\u2014'), U'\u2591', 0xB1},
    {"a look-alike is a character of its own", "", U'\u03B2', 0xB0},
    {"a control glyph never gives its control byte", "", U'\u263A', 0xB0},
    {"no byte for a surrogate", "", 0xD800, -1},
};

TEST(CharMap, TakesFreeBytesForCharactersOutsideThePcSet) {
  for (const TakeCase& c : kTakeCases) {
    SCOPED_TRACE(c.what);
    CharMap map = utf8Map();
    ASSERT_TRUE(takeAll(map, c.text));
    EXPECT_EQ(map.take(c.typed), c.byte);
    if (c.byte >= 0x80) {
      EXPECT_EQ(map.charOf(static_cast<uint8_t>(c.byte)), c.typed);
      EXPECT_EQ(map.byteOf(c.typed), c.byte);
    }
  }
}

// 127 bytes (80 to FE) can be given, never FF and never one below 80; once
// they are gone a new character gets none, and a text kept as bytes takes
// none at all.
TEST(CharMap, AFullMapGivesNoByte) {
  CharMap map = utf8Map();
  int given = 0;
  for (char32_t ch = 0x400; ch < 0x500; ++ch) {
    const int b = map.take(ch);
    if (b < 0) break;
    EXPECT_GE(b, 0x80);
    EXPECT_LE(b, 0xFE);
    ++given;
  }
  EXPECT_EQ(given, 127);
  EXPECT_EQ(map.freeCount(), 0);
  EXPECT_EQ(map.take(U'\u2014'), -1);
  EXPECT_EQ(map.take(U'\u0400'), map.byteOf(U'\u0400'));
  // A PC character whose byte was given away has none left either.
  EXPECT_EQ(map.take(U'\u00E9'), -1);

  CharMap bytes;
  EXPECT_EQ(bytes.take(U'\u2014'), -1);
  EXPECT_EQ(bytes.take(U'\u03B2'), 0xE1);  // a PC file can hold nothing better
}

// A text's characters go in all together or not at all: a block read into a
// map that cannot hold them leaves it as it was.
TEST(CharMap, TakeAllTakesEverythingOrNothing) {
  std::string many;
  for (char32_t ch = 0x400; ch < 0x400 + 120; ++ch) many += utf8(ch);
  CharMap map = utf8Map();
  ASSERT_TRUE(takeAll(map, many));
  EXPECT_EQ(map.freeCount(), 7);
  std::string eight;
  for (char32_t ch = 0x600; ch < 0x608; ++ch) eight += utf8(ch);
  const CharMap before = map;
  int room = 0;
  EXPECT_FALSE(takeAll(map, eight, &room));
  EXPECT_EQ(room, 7);
  EXPECT_EQ(map.givenCount(), before.givenCount());
  EXPECT_EQ(map.byteOf(0x600), -1);
  // Seven fit, and so do characters the map has already.
  EXPECT_TRUE(takeAll(map, eight.substr(0, 14) + many));
  EXPECT_EQ(map.freeCount(), 0);
}

// What a save writes (and the crash rescue, from the same table) is each
// byte's character in UTF-8; what a terminal cell shows takes one column.
TEST(CharMap, EachByteIsWrittenAsItsCharacterAndShownInOneColumn) {
  CharMap map = utf8Map();
  const struct {
    char32_t ch;
    std::string shown;
  } given[] = {
      {U'\u2014', utf8(U'\u2014')},                    // an em dash as itself
      {U'\u65E5', utf8(U'\u2B1A')},                    // wide: a dotted square
      {U'\U0001F600', utf8(U'\u2B1A')},                // emoji: wide too
      {U'\u0301', utf8(U'\u25CC') + utf8(U'\u0301')},  // a mark on a dotted circle
      {U'\u200D', utf8(U'\u2311')},                    // format: a square lozenge
      {U'\u202E', utf8(U'\u2311')},                    // a direction override never acts
      {U'\u009B', utf8(U'\u2311')},                    // nor does a C1 control
  };
  for (const auto& g : given) {
    const int b = map.take(g.ch);
    ASSERT_GE(b, 0x80);
    EXPECT_EQ(map.utf8Of(static_cast<uint8_t>(b)), utf8(g.ch));
    EXPECT_EQ(map.shownOf(static_cast<uint8_t>(b)), g.shown);
  }
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const auto byte = static_cast<uint8_t>(b);
    if (b < 0x80)
      EXPECT_EQ(map.utf8Of(byte), std::string(1, static_cast<char>(b)));
    else
      EXPECT_EQ(map.utf8Of(byte), utf8(map.charOf(byte)));
  }
  // The PC glyphs show as they always did.
  EXPECT_EQ(map.shownOf(0x82), utf8(U'\u00E9'));
  EXPECT_EQ(map.shownOf(0x01), utf8(U'\u263A'));
}

}  // namespace
}  // namespace kavrin::platform
