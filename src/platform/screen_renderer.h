// Mirrors the PC screen in memory onto a terminal with as few bytes as it
// can: a pure function of the screen and of what the terminal shows now.
//
// We write this ourselves on standard ECMA-48/xterm sequences instead of
// using a curses library: the library sent two to three times the bytes of a
// hand diff (one typed character: 50 bytes against 18), which shows over a
// slow line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc_screen.h"

namespace kavrin::platform {

// What the terminal does with colour.
enum class ColourDepth : uint8_t {
  kNone,     // no colours: the monochrome look with bold and reverse
  kEight,    // 8 colours; the bright foregrounds as bold
  kSixteen,  // the 16 colours of the PC
  kDirect,   // 24-bit colour: the exact CGA palette
};

// The terminal properties that the renderer's choice of sequences depends on.
struct RenderCaps {
  ColourDepth colour = ColourDepth::kSixteen;
  bool backColourErase = true;  // erasing paints with the current background (bce)
  bool scrollSequences = true;  // takes SU/SD (ESC[S, ESC[T) within a scroll region
  bool insertDelete = true;     // takes ICH and DCH (ESC[n@, ESC[nP)
  // The sequences that switch to the terminal's alternate screen and back
  // (terminfo smcup, rmcup); both empty when it has none. The renderer does
  // not send them: the console does, at takeover and give-back.
  std::string altScreenOn, altScreenOff;
};

// The terminal's side of the picture: a shadow of what each cell shows, and
// the cursor position and SGR state as far as they are known. render() sends
// the difference between the PC screen and the shadow and then makes the
// shadow equal to the screen.
//
// The PC screen is drawn at the top-left of the terminal; a larger terminal
// shows blanks beyond it. A terminal smaller than the screen shows a notice
// instead, naming the smallest size the editor works on.
class ScreenRenderer {
 public:
  explicit ScreenRenderer(RenderCaps caps);

  const RenderCaps& caps() const { return caps_; }
  // Tells the renderer the terminal's size; the next render repaints in full.
  void setTerminalSize(int cols, int rows);
  int terminalCols() const { return termCols_; }
  int terminalRows() const { return termRows_; }
  // Forgets what the terminal shows, its colours and its cursor too (a
  // terminal taken back after a stop has had them reset); the next render
  // clears and repaints.
  void invalidate() {
    valid_ = false;
    penKnown_ = false;
    cursorKnown_ = false;
  }

  // Appends to `out` the bytes that make the terminal show `screen`, with the
  // terminal's cursor at the screen's cursor. Takes the screen's scroll
  // events and replays them with the terminal's scrolling where that saves
  // bytes. Appends nothing when the terminal already shows the screen.
  void render(PcScreen& screen, std::string& out);

  // The terminal row (from 0) of the PC cursor after the last render, or of
  // the line after the notice while the terminal is too small.
  int cursorTerminalRow() const { return cursorTermRow_; }
  // True while the terminal is too small and shows the notice.
  bool showingNotice() const { return notice_; }

 private:
  // The SGR state of the terminal: colours (0..15 in PC order, -1 for the
  // terminal's default), bold and reverse.
  struct Pen {
    int8_t fg = -1, bg = -1;
    bool bold = false, reverse = false;
    bool operator==(const Pen&) const = default;
  };
  // What one terminal cell shows: a CP437 byte (every blank glyph as 0x20)
  // in a pen; unknown cells are always written.
  struct Shown {
    uint8_t ch = ' ';
    Pen pen;
    bool known = false;
  };

  Pen penFor(uint8_t attr) const;
  Shown look(const Cell& cell) const;
  // The colour a blank cell in this pen shows.
  static int blankColour(const Pen& p);
  static bool sameLook(const Shown& a, const Shown& b);
  // True when a cell can be written with the current pen and look right.
  bool penFits(const Shown& s) const;
  // True when erasing in pen p leaves cells that look like blanks in p.
  bool eraseFits(const Pen& p) const;

  void repaintAll(const PcScreen& screen, std::string& out);
  void showNotice(std::string& out);
  void replayScrolls(PcScreen& screen, std::string& out);
  void scrollRegion(int top, int bottom, int count, bool up, std::string& out);
  int diffCount(const PcScreen& screen, int top, int bottom, int shift) const;
  // `mayShift`: the terminal's row may hold cells worth shifting into place
  // (not on a row just cleared).
  void drawRow(const PcScreen& screen, int termRow, std::string& out, bool mayShift = true);
  // Shifts the rest of a row with ICH or DCH when the row's change is an
  // insertion or deletion of a few cells (typing in the middle of a line).
  void shiftRow(int termRow, const Shown* want, std::string& out);

  void setPen(const Pen& p, std::string& out);
  void appendPenParams(const Pen& p, std::string& params) const;
  void moveTo(int row, int col, std::string& out);
  // The cheapest bytes that move the cursor along its row from `from` to `to`.
  std::string horizontal(int row, int from, int to) const;
  void putGlyph(int row, int col, const Shown& s, std::string& out);

  Shown& shadow(int termRow, int col) { return shadow_[termRow * cols_ + col]; }
  const Shown& shadow(int termRow, int col) const { return shadow_[termRow * cols_ + col]; }

  RenderCaps caps_;
  Pen pens_[256];
  int termCols_ = 80, termRows_ = 25;
  int cols_ = 80;       // width of the PC screen the shadow was made for
  int rowsShown_ = 25;  // PC rows on the terminal
  bool valid_ = false;  // false: clear and repaint at the next render
  bool notice_ = false;
  std::vector<Shown> shadow_;
  int curRow_ = 0, curCol_ = 0;
  bool cursorKnown_ = false;
  Pen pen_;
  bool penKnown_ = false;
  int cursorTermRow_ = 0;
  // The map the screen's bytes are shown through during a render, or null.
  const CharMap* charMap_ = nullptr;
};

}  // namespace kavrin::platform
