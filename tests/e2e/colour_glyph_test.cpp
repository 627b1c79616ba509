// Colours and glyphs as the real program shows them: the PC colours on a
// 16-colour terminal, the exact palette where the terminal takes 24-bit
// colour, the monochrome look without colours, and the Unicode form of every
// CP437 glyph.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

// How a cell must look: palette indexes (or kDefaultColour), or for 24-bit
// colour the exact colours.
struct Look {
  int fg = kDefaultColour, bg = kDefaultColour;
  bool bold = false, reverse = false;
  std::optional<Rgb> fgRgb, bgRgb;
};

struct ColourCase {
  const char* name;
  std::string term;
  std::vector<std::string> env;
  Look text, status, block, message, help;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
  *os << c.name;
}

std::string describe(const TermCell& c) {
  return "fg " + std::to_string(c.fgIndex) + " (" + std::to_string(c.fg.r) + "," +
         std::to_string(c.fg.g) + "," + std::to_string(c.fg.b) + ") bg " +
         std::to_string(c.bgIndex) + " (" + std::to_string(c.bg.r) + "," + std::to_string(c.bg.g) +
         "," + std::to_string(c.bg.b) + ")" + (c.bold ? " bold" : "") +
         (c.reverse ? " reverse" : "");
}

bool looks(const TermCell& c, const Look& want) {
  if (c.bold != want.bold || c.reverse != want.reverse) return false;
  if (want.fgRgb) {
    // Reverse video is already applied to the RGB colours.
    return c.fgIndex == kRgbColour && c.bgIndex == kRgbColour && c.fg == *want.fgRgb &&
           c.bg == *want.bgRgb;
  }
  return c.fgIndex == want.fg && c.bgIndex == want.bg;
}

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, OfTextStatusBlockMessageAndHelpLine) {
  const ColourCase& c = GetParam();
  TempDir dir;
  dir.write("notes.txt", "one two\r\n");
  PtySession s({.program = KAVRIN_BINARY,
                .args = {"notes.txt"},
                .cwd = dir.path(),
                .term = c.term,
                .env = c.env});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine && s.row(2) == "one two"; }))
      << s.dump();
  // "two" as the block.
  s.sendKeys("^Q^D<F8><Left><Left><Left><F7>");
  ASSERT_TRUE(s.waitUntil([&] { return looks(s.cell(6, 2), c.block); }))
      << "block: " << describe(s.cell(6, 2));
  EXPECT_TRUE(looks(s.cell(1, 2), c.text)) << "text: " << describe(s.cell(1, 2));
  // A blank shows only its background.
  const TermCell blank = s.cell(70, 10);
  EXPECT_TRUE(c.text.bgRgb ? blank.bg == *c.text.bgRgb : blank.bgIndex == c.text.bg)
      << "blank text row: " << describe(blank);
  EXPECT_TRUE(looks(s.cell(7, 1), c.status)) << "status: " << describe(s.cell(7, 1)) << s.dump();
  EXPECT_TRUE(looks(s.cell(1, 25), c.help)) << "help line: " << describe(s.cell(1, 25));
  EXPECT_TRUE(looks(s.cell(80, 25), c.help)) << "help line end: " << describe(s.cell(80, 25));
  s.sendKeys("<Alt-X>");
  ASSERT_TRUE(s.waitForText("*** No Errors Found")) << s.dump();
  EXPECT_TRUE(looks(s.cell(1, 1), c.message)) << "message: " << describe(s.cell(1, 1));
}

constexpr Rgb kYellow{0xFF, 0xFF, 0x55}, kBlack{0, 0, 0}, kGrey{0xAA, 0xAA, 0xAA},
    kBlue{0, 0, 0xAA}, kCyan{0, 0xAA, 0xAA};

// The PC colours: text yellow on black, status light grey, the block cyan,
// messages yellow on blue, the help line black on light grey. ANSI numbers
// its colours with red and blue swapped against the PC: PC 6 (brown/yellow)
// is ANSI 3, PC 1 (blue) is ANSI 4, PC 3 (cyan) is ANSI 6.
const ColourCase kColourCases[] = {
    {"SixteenColours",
     "xterm-256color",
     {},
     {.fg = 11, .bg = 0},
     {.fg = 7, .bg = 0},
     {.fg = 6, .bg = 0},
     {.fg = 11, .bg = 4},
     {.fg = 0, .bg = 7}},
    {"DirectColourThePcPalette",
     "xterm-256color",
     {"COLORTERM=truecolor"},
     {.fgRgb = kYellow, .bgRgb = kBlack},
     {.fgRgb = kGrey, .bgRgb = kBlack},
     {.fgRgb = kCyan, .bgRgb = kBlack},
     {.fgRgb = kYellow, .bgRgb = kBlue},
     {.fgRgb = kBlack, .bgRgb = kGrey}},
    // Eight colours: the bright foreground as bold.
    {"EightColours",
     "linux",
     {},
     {.fg = 3, .bg = 0, .bold = true},
     {.fg = 7, .bg = 0},
     {.fg = 6, .bg = 0},
     {.fg = 3, .bg = 4, .bold = true},
     {.fg = 0, .bg = 7}},
    // The monochrome set: text bold, messages and the help line reversed.
    {"NoColor",
     "xterm-256color",
     {"NO_COLOR=1"},
     {.bold = true},
     {},
     {},
     {.reverse = true},
     {.reverse = true}},
};

INSTANTIATE_TEST_SUITE_P(, Colours, ::testing::ValuesIn(kColourCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Glyphs, EveryCp437ByteShowsItsUnicodeForm) {
  TempDir dir;
  std::string text;
  for (int b = 0x80; b < 0xC0; ++b) text += static_cast<char>(b);
  text += "\r\n";
  for (int b = 0xC0; b < 0x100; ++b) text += static_cast<char>(b);
  text += "\r\n\x7F\r\n";
  dir.write("glyphs.txt", text);
  PtySession s({.program = KAVRIN_BINARY, .args = {"glyphs.txt"}, .cwd = dir.path()});
  const std::string upper1 = "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐";
  // The editor shows FF with the glyph of 01.
  const std::string upper2 = "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■☺";
  EXPECT_TRUE(s.waitUntil([&] {
    return s.row(2) == upper1 && s.row(3) == upper2 && s.row(4) == "⌂";
  })) << s.dump();
  // The help line holds the arrows 18h to 1Bh.
  EXPECT_EQ(s.row(25), kHelpLine);
}

}  // namespace
}  // namespace kavrin::testing
