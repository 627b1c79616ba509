#include "platform/screen_renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>
#include <string>

#include "mini_terminal.h"
#include "platform/cp437.h"

namespace kavrin::platform {
namespace {

using test::MiniTerminal;
using test::TermCell;

// ANSI numbers colours with red in bit 0, the PC with blue in bit 0.
int ansi(int cga) {
  // Bits 0 and 2 change places while green and brightness stay. PC blue 1 becomes 4, and PC yellow
  // 14 becomes 8 + 2 + 1 = 11.
  return (cga & 8) | ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2);
}

int rgb(int cga) {
  static const int kPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // Bit 24 is the mark MiniTerminal puts on direct colours, so the two values compare directly:
  // yellow is 0x1FFFF55.
  return 0x1000000 | kPalette[cga];
}

// What a PC cell must look like on the terminal, in the terminal's terms.
TermCell expected(const Cell& cell, ColourDepth depth) {
  TermCell t;
  // The low four bits are the foreground and the high four the background: 0x1E is 14 on 1.
  int fg = cell.attr & 15, bg = cell.attr >> 4;
  switch (depth) {
    case ColourDepth::kNone:
      // Without colour only brightness and the presence of a background survive: 0x0F is bold,
      // 0x70 is reversed. The colours stay at the terminal's default.
      t.bold = fg & 8;
      t.reverse = (cell.attr & 0x70) != 0;
      break;
    case ColourDepth::kEight:
      // Eight colours leave no room for brightness, so the foreground's becomes bold and the
      // background's is dropped. 0x1E gives foreground 3, bold, on background 4.
      t.fg = ansi(fg & 7);
      t.bold = fg & 8;
      t.bg = ansi(bg & 7);
      break;
    case ColourDepth::kSixteen:
      t.fg = ansi(fg);
      t.bg = ansi(bg);
      break;
    case ColourDepth::kDirect:
      t.fg = rgb(fg);
      t.bg = rgb(bg);
      break;
  }
  // A character in its own background colour cannot be seen, so it counts as a blank. Without
  // colour this holds just for black on black, whatever the two brightness bits say.
  bool invisible = depth == ColourDepth::kNone ? (cell.attr & 0x77) == 0 : fg == bg;
  bool blank = cell.ch == 0 || cell.ch == ' ' || cell.ch == 0xFF || invisible;
  t.ch = blank ? U' ' : cp437ToUnicode(cell.ch);
  return t;
}

// Compares what the terminal shows with the PC screen, rows `offset` on.
void expectShows(const MiniTerminal& term, const PcScreen& screen, ColourDepth depth,
                 int offset = 0, int rows = 25) {
  EXPECT_TRUE(term.errors().empty()) << term.errors().front();
  int bad = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < screen.cols(); ++c) {
      TermCell want = expected(screen.at(c, r + offset), depth);
      const TermCell& got = term.at(c, r);
      bool same;
      if (want.ch == U' ') {
        // A blank shows only its background (the foreground when reversed).
        bool gotBlank = got.ch == U' ' || (got.fg == got.bg && !got.bold && !got.reverse);
        // Packs what a blank shows into one number. A reversed cell shows its foreground, whose
        // look bold may change, so both go in; the 1000 keeps it apart from an ordinary default
        // background: 998 against -1.
        auto shade = [](const TermCell& x) { return x.reverse ? 1000 + x.fg * 2 + x.bold : x.bg; };
        same = gotBlank && shade(got) == shade(want);
      } else {
        same = got.ch == want.ch && got.fg == want.fg && got.bg == want.bg &&
               got.bold == want.bold && got.reverse == want.reverse;
      }
      // bad counts mismatches only, so at most five cells are described for each comparison,
      // however much of the screen is wrong.
      if (!same && bad++ < 5)
        ADD_FAILURE() << "cell " << c << "," << r + offset << ": pc "
                      << int(screen.at(c, r + offset).ch) << "/" << std::hex
                      << int(screen.at(c, r + offset).attr) << std::dec << " shown as U+"
                      << std::hex << int(got.ch) << std::dec << " fg " << got.fg << " bg " << got.bg
                      << " bold " << got.bold << " rev " << got.reverse;
    }
  EXPECT_EQ(term.cursorCol(), screen.cursorCol());
  // With an offset the terminal shows the screen from a lower row on: screen row 24 with offset 1
  // is terminal row 23.
  EXPECT_EQ(term.cursorRow(), screen.cursorRow() - offset);
}

void writeText(PcScreen& s, int col, int row, std::string_view text, uint8_t attr) {
  // Text past the right edge is cut off, not wrapped. The bytes go in as PC character codes.
  for (size_t i = 0; i < text.size() && col + static_cast<int>(i) < s.cols(); ++i)
    s.at(col + static_cast<int>(i), row) = Cell{static_cast<uint8_t>(text[i]), attr};
}

const char* const kSource[] = {
    "#include <stdio.h>",
    "",
    "/* Count the lines of standard input. */",
    "int main(void) {",
    "  int c, lines = 0;",
    "",
    "  while ((c = getchar()) != EOF)",
    "    if (c == '\\n')",
    "      ++lines;",
    "  printf(\"%d\\n\", lines);",
    "  return 0;",
    "}",
};

// A screen as the editor draws it: status row, 23 rows of text, help line.
void drawEditor(PcScreen& s, int firstLine) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      s.at(c, r) = Cell{' ', r == 0 || r == 24 ? uint8_t(0x07) : uint8_t(0x0E)};
  writeText(s, 0, 0, "  Line 1     Col 1     Insert   Indent        C:PROGRAM.C", 0x07);
  for (int r = 1; r < 24; ++r) {
    int line = firstLine + r - 1;
    writeText(s, 0, r, kSource[line % std::size(kSource)], 0x0E);
  }
  writeText(s, 0, 24, "^KD save and exit  ^KX exit  ^QF find  ^KB ^KK block  F1 help", 0x07);
  s.setCursor(0, 1);
}

// Bytes a terminal needs for the screen from a blank one: the visible
// glyphs and one cursor move; unless `strict`, also one byte for each blank
// between glyphs on a row and for each step to the next row, which no
// terminal can skip for less.
size_t leastBytes(const PcScreen& s, bool strict = false) {
  // The cursor move: ESC[1;1H is six bytes long.
  size_t n = 6;
  std::string glyph;
  for (int r = 0; r < 25; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = s.at(c, r).ch;
      if (ch == ' ' || ch == 0 || ch == 0xFF) continue;
      if (first < 0) first = c;
      last = c;
      glyph.clear();
      appendUtf8(glyph, cp437ToUnicode(ch));
      n += glyph.size();
    }
    if (!strict && first >= 0) {
      int glyphs = 0;
      for (int c = first; c <= last; ++c) glyphs += s.at(c, r).ch != ' ';
      // Blanks between the first and last glyph, plus one for the row step. "int main(void) {" has
      // 14 glyphs in 16 columns and so adds 3.
      n += static_cast<size_t>(last - first + 1 - glyphs) + 1;
    }
  }
  return n;
}

// True when the bytes set a scroll region, scroll or insert or delete lines.
bool hasScrolling(std::string_view out) {
  for (size_t i = 0; (i = out.find("\x1b[", i)) != std::string_view::npos;) {
    // Steps past the introducer, then over digits and semicolons to the final letter. A private
    // mode such as ESC[?25l stops at the question mark and is not counted.
    i += 2;
    while (i < out.size() && ((out[i] >= '0' && out[i] <= '9') || out[i] == ';')) ++i;
    if (i < out.size() && std::string_view("rSTLM").find(out[i]) != std::string_view::npos)
      return true;
  }
  return false;
}

// Ties a screen, a renderer and a terminal together. The terminal is built with the same back
// colour erase setting as the renderer, since the two must agree on what an erase leaves behind.
struct Rig {
  RenderCaps caps;
  int cols = 80, rows = 25;
  PcScreen screen;
  ScreenRenderer renderer;
  MiniTerminal term;
  std::string last;

  explicit Rig(RenderCaps c, int cols_ = 80, int rows_ = 25)
      : caps(c), cols(cols_), rows(rows_), renderer(c), term(cols_, rows_, c.backColourErase) {
    renderer.setTerminalSize(cols, rows);
  }
  size_t render() {
    // last holds the bytes of one frame only, so searches in it and the size returned say nothing
    // about earlier frames.
    last.clear();
    renderer.render(screen, last);
    term.feed(last);
    return last.size();
  }
};

TEST(ScreenRenderer, FirstScreenTypedCharacterAndScrollAreCheap) {
  Rig rig(RenderCaps{});
  drawEditor(rig.screen, 0);
  size_t first = rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
  size_t least = leastBytes(rig.screen), leastStrict = leastBytes(rig.screen, true);
  // Allows a quarter more than the least, for colours and further cursor moves.
  EXPECT_LE(first, least * 5 / 4) << "first screen";

  // Typing one character at the end of a line, with the column in the status row.
  writeText(rig.screen, 18, 5, "x", 0x0E);
  writeText(rig.screen, 20, 0, "20", 0x07);
  rig.screen.setCursor(19, 5);
  size_t typed = rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
  EXPECT_LT(typed, 30u) << rig.last;

  // The window moves down one line: the text scrolls up and one line is new.
  rig.screen.scrollUp(0, 1, 79, 23, 0x0E);
  writeText(rig.screen, 0, 23, kSource[23 % std::size(kSource)], 0x0E);
  writeText(rig.screen, 7, 0, "2", 0x07);
  size_t scroll = rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
  EXPECT_TRUE(hasScrolling(rig.last)) << "the terminal scrolls: " << rig.last;
  // The new line is a single brace, so the whole frame must stay below 51 bytes.
  EXPECT_LT(scroll, 50u + std::strlen(kSource[23 % std::size(kSource)])) << rig.last;

  EXPECT_EQ(rig.render(), 0u) << "nothing changed, nothing sent";

  drawEditor(rig.screen, 23);  // PageDown: every text row changes
  size_t pageDown = rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
  // Makes the renderer send the whole screen again, although the terminal already shows it. The
  // size is only printed below, but the result must still match.
  rig.renderer.invalidate();
  size_t repaint = rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);

  std::cout << "[ bytes    ] first screen " << first << " (glyphs only " << leastStrict
            << ", with gaps and row steps " << least << "), typed character " << typed
            << ", one-line scroll " << scroll << ", PageDown " << pageDown << ", full repaint "
            << repaint << "\n";
}

TEST(ScreenRenderer, TypingOrDeletingInsideALineShiftsItOnTheTerminal) {
  Rig rig(RenderCaps{});
  drawEditor(rig.screen, 0);
  rig.render();
  // Insert mode: "x" goes in at column 2 of row 3 and the rest moves right.
  Cell* row = &rig.screen.at(0, 3);
  // Runs from the right so that each cell is copied before it is overwritten; the one in column 79
  // falls off.
  for (int c = 79; c > 2; --c) row[c] = row[c - 1];
  row[2] = Cell{'x', 0x0E};
  rig.screen.setCursor(3, 3);
  size_t typed = rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
  // Insert character without a count means one. Sending the shifted rest of the line instead would
  // fail here even if the screen came out right.
  EXPECT_NE(rig.last.find("\x1b[@"), std::string::npos) << rig.last;
  EXPECT_LT(typed, 20u) << rig.last;
  // Delete: the character goes and the rest moves left.
  for (int c = 2; c < 79; ++c) row[c] = row[c + 1];
  // The terminal fills the freed last column with a blank, and the PC row needs one there too.
  row[79] = Cell{' ', 0x0E};
  rig.screen.setCursor(2, 3);
  size_t deleted = rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
  EXPECT_NE(rig.last.find("\x1b[P"), std::string::npos) << rig.last;
  EXPECT_LT(deleted, 20u) << rig.last;
}

TEST(ScreenRenderer, ColoursFollowThePcAttribute) {
  struct {
    ColourDepth depth;
    uint8_t attr;
    const char* sgr;  // what must be in the output
  } cases[] = {
      {ColourDepth::kSixteen, 0x1E, "\x1b[93;44m"},  // yellow on blue: red and blue swap
      {ColourDepth::kSixteen, 0x4F, "\x1b[97;41m"},
      {ColourDepth::kSixteen, 0xF1, "\x1b[34;107m"},  // bit 7 lights the background
      {ColourDepth::kEight, 0x1E, "\x1b[1;33;44m"},   // bright as bold
      {ColourDepth::kNone, 0x70, "\x1b[7m"},
      {ColourDepth::kNone, 0x0F, "\x1b[1m"},
      {ColourDepth::kDirect, 0x1E, "\x1b[38;2;255;255;85;48;2;0;0;170m"},
  };
  for (const auto& c : cases) {
    // Leaves out the escape byte, so that the trace can be read.
    SCOPED_TRACE(c.sgr + 1);
    Rig rig(RenderCaps{c.depth, true, true});
    rig.screen.at(3, 2) = Cell{'A', c.attr};
    rig.render();
    // The match is on the exact text, so the order counts as well: bold, then foreground, then
    // background, in one sequence.
    EXPECT_NE(rig.last.find(c.sgr), std::string::npos) << rig.last;
    expectShows(rig.term, rig.screen, c.depth);
  }
}

TEST(ScreenRenderer, BottomRightCellAndControlGlyphs) {
  Rig rig(RenderCaps{});
  // Drawing the bottom right cell must not scroll the screen. The codes 0x01, 0x1B and 0x7F are
  // glyphs on the PC but control bytes to a terminal, so they have to go out as Unicode
  // characters.
  rig.screen.at(79, 24) = Cell{0x01, 0x07};
  rig.screen.at(0, 24) = Cell{0x1B, 0x07};
  rig.screen.at(1, 24) = Cell{0x7F, 0x07};
  rig.screen.setCursor(40, 10);
  rig.render();
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
  EXPECT_EQ(rig.last.find('\x01'), std::string::npos);
}

TEST(ScreenRenderer, ScrollOfPartOfTheWidthIsDrawnAsADiff) {
  Rig rig(RenderCaps{});
  drawEditor(rig.screen, 0);
  rig.render();
  // Columns 0 to 9 stay where they are. A terminal scroll would move whole rows and take them
  // along, so the changed cells have to be sent instead.
  rig.screen.scrollUp(10, 1, 79, 23, 0x0E);
  rig.render();
  EXPECT_FALSE(hasScrolling(rig.last)) << "no scrolling";
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
}

TEST(ScreenRenderer, SmallTerminalShowsANoticeAndRecovers) {
  Rig rig(RenderCaps{}, 80, 25);
  drawEditor(rig.screen, 0);
  rig.renderer.setTerminalSize(60, 20);
  rig.render();
  EXPECT_TRUE(rig.renderer.showingNotice());
  EXPECT_NE(rig.last.find("kavrin needs a terminal of at least 40x6; this one is 60x20"),
            std::string::npos)
      << rig.last;
  writeText(rig.screen, 0, 3, "changed", 0x0E);
  EXPECT_EQ(rig.render(), 0u) << "the notice is sent once";
  rig.renderer.setTerminalSize(80, 25);
  rig.render();
  EXPECT_FALSE(rig.renderer.showingNotice());
  expectShows(rig.term, rig.screen, ColourDepth::kSixteen);
}

// Random screen changes, each rendered and carried out by the small
// terminal, which must then show the screen: over colour depths, terminals
// with and without bce or SU/SD, and sizes other than 80x25.
TEST(ScreenRenderer, RandomChangesAlwaysLeaveTheTerminalShowingTheScreen) {
  struct Config {
    RenderCaps caps;
    int cols, rows;                      // the terminal's
    int screenCols = 0, screenRows = 0;  // the screen's when it has another size
  } configs[] = {
      {{ColourDepth::kSixteen, true, true}, 80, 25},
      {{ColourDepth::kSixteen, false, true}, 80, 25},
      {{ColourDepth::kEight, true, false}, 80, 25},
      {{ColourDepth::kNone, false, true}, 80, 25},
      {{ColourDepth::kDirect, true, true}, 80, 25},
      {{ColourDepth::kSixteen, true, true}, 100, 30},
      {{ColourDepth::kSixteen, true, true}, 100, 30, 100, 30},
      {{ColourDepth::kNone, true, false}, 90, 24, 90, 24},
      {{ColourDepth::kSixteen, true, true}, 40, 6, 40, 6},
      {{ColourDepth::kEight, false, true}, 200, 60, 200, 60},
      {{ColourDepth::kSixteen, true, true, false}, 80, 25},
  };
  const uint8_t attrs[] = {0x07, 0x0E, 0x1E, 0x70, 0x0F, 0x03, 0x8F, 0x00, 0x77, 0x4F};
  const uint8_t chars[] = {' ', ' ', ' ', 'a', 'Z', '{', 0x00, 0xFF, 0xC9, 0x01, 0xB1, 0xE1};
  for (const Config& cfg : configs) {
    SCOPED_TRACE(testing::Message()
                 << "depth " << int(cfg.caps.colour) << " bce " << cfg.caps.backColourErase << " "
                 << cfg.cols << "x" << cfg.rows);
    Rig rig(cfg.caps, cfg.cols, cfg.rows);
    if (cfg.screenCols > 0) rig.screen.setSize(cfg.screenCols, cfg.screenRows);
    const int C = rig.screen.cols(), R = rig.screen.rows();
    std::mt19937 rng(1234);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 300 && !testing::Test::HasFailure(); ++round) {
      int changes = 1 + pick(6);
      for (int i = 0; i < changes; ++i) {
        switch (pick(7)) {
          case 0:
          case 1: {  // a run of cells in one attribute
            int row = pick(R), col = pick(C), len = 1 + pick(30);
            uint8_t attr = attrs[pick(std::size(attrs))];
            for (int k = 0; k < len && col + k < C; ++k)
              rig.screen.at(col + k, row) = Cell{chars[pick(std::size(chars))], attr};
            break;
          }
          case 2:
          case 3: {  // scrolls, mostly of full width
            int top = pick(R - 1), bottom = top + 1 + pick(R - 1 - top);
            int left = pick(3) == 0 ? pick(C / 2) : 0;
            uint8_t attr = attrs[pick(std::size(attrs))];
            int n = 1 + pick(3);
            for (int k = 0; k < n; ++k) {
              if (pick(2))
                rig.screen.scrollUp(left, top, C - 1, bottom, attr);
              else
                rig.screen.scrollDown(left, top, C - 1, bottom, attr);
            }
            break;
          }
          case 4:
            rig.screen.setCursor(pick(C), pick(R));
            break;
          case 6: {  // characters inserted into or deleted from a row
            int row = pick(R), col = pick(C), k = 1 + pick(3);
            Cell* r = &rig.screen.at(0, row);
            if (pick(2)) {
              for (int c = C - 1; c >= col + k; --c) r[c] = r[c - k];
              for (int c = col; c < col + k && c < C; ++c) r[c] = Cell{'i', attrs[pick(3)]};
            } else {
              for (int c = col; c + k < C; ++c) r[c] = r[c + k];
              for (int c = std::max(col, C - k); c < C; ++c) r[c] = Cell{' ', r[c].attr};
            }
            break;
          }
          case 5: {  // a whole row, as the window draws it
            int row = pick(R);
            uint8_t attr = attrs[pick(std::size(attrs))];
            for (int c = 0; c < C; ++c) rig.screen.at(c, row) = Cell{' ', attr};
            writeText(rig.screen, 0, row, kSource[pick(std::size(kSource))], attr);
            break;
          }
        }
      }
      rig.render();
      expectShows(rig.term, rig.screen, cfg.caps.colour, 0, R);
    }
  }
}

}  // namespace
}  // namespace kavrin::platform
