#include "platform/screen_renderer.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace kavrin::platform {

namespace {

// The PC's colours in CGA order (bit 0 blue, bit 1 green, bit 2 red) as RGB.
constexpr std::array<uint32_t, 16> kCgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// ANSI numbers its colours with red in bit 0 and blue in bit 2: swap them.
int ansiColour(int cga) {
  return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2);
}

void appendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out.push_back(buf[--len]);
}

// ESC [ n <final>, leaving out n when it is 1 (the default).
std::string csiCount(int n, char final) {
  std::string s = "\x1b[";
  if (n != 1) appendNumber(s, n);
  s.push_back(final);
  return s;
}

std::string cup(int row, int col) {
  std::string s = "\x1b[";
  if (row != 0 || col != 0) appendNumber(s, row + 1);
  if (col != 0) {
    s.push_back(';');
    appendNumber(s, col + 1);
  }
  s.push_back('H');
  return s;
}

bool isBlankGlyph(uint8_t ch) {
  return ch == 0x00 || ch == 0x20 || ch == 0xFF;
}

// The text a cell's byte shows: its character in the text's map (with a
// one-column stand-in where terminals would take two columns or none), or
// its PC glyph.
void appendGlyph(std::string& out, uint8_t ch, const CharMap* map) {
  if (ch == ' ')
    out.push_back(' ');
  else if (map)
    out += map->shownOf(ch);
  else
    appendUtf8(out, cp437ToUnicode(ch));
}

}  // namespace

ScreenRenderer::ScreenRenderer(RenderCaps caps) : caps_(caps) {
  for (int a = 0; a < 256; ++a) pens_[a] = penFor(static_cast<uint8_t>(a));
}

void ScreenRenderer::setTerminalSize(int cols, int rows) {
  termCols_ = cols;
  termRows_ = rows;
  valid_ = false;
  notice_ = false;
}

ScreenRenderer::Pen ScreenRenderer::penFor(uint8_t attr) const {
  Pen p;
  int fg = attr & 0x0F, bg = attr >> 4;
  switch (caps_.colour) {
    case ColourDepth::kNone:
      // The monochrome look: intensity as bold, a lit background as reverse.
      p.bold = (fg & 8) != 0;
      p.reverse = (attr & 0x70) != 0;
      break;
    case ColourDepth::kEight:
      p.fg = static_cast<int8_t>(fg & 7);
      p.bold = (fg & 8) != 0;
      p.bg = static_cast<int8_t>(bg & 7);
      break;
    case ColourDepth::kSixteen:
    case ColourDepth::kDirect:
      p.fg = static_cast<int8_t>(fg);
      p.bg = static_cast<int8_t>(bg);  // bit 7 is the background's intensity, not blink
      break;
  }
  return p;
}

ScreenRenderer::Shown ScreenRenderer::look(const Cell& cell) const {
  Shown s{cell.ch, pens_[cell.attr], true};
  bool invisible = caps_.colour == ColourDepth::kNone ? (cell.attr & 0x77) == 0
                                                      : s.pen.fg == s.pen.bg && !s.pen.bold;
  if (isBlankGlyph(cell.ch) || invisible) s.ch = ' ';
  return s;
}

int ScreenRenderer::blankColour(const Pen& p) {
  // A blank in reverse shows the foreground colour (and its intensity).
  if (p.reverse) return 1000 + p.fg * 2 + (p.bold ? 1 : 0);
  return p.bg;
}

bool ScreenRenderer::sameLook(const Shown& a, const Shown& b) {
  if (!a.known || !b.known || a.ch != b.ch) return false;
  return a.ch == ' ' ? blankColour(a.pen) == blankColour(b.pen) : a.pen == b.pen;
}

bool ScreenRenderer::penFits(const Shown& s) const {
  if (!penKnown_) return false;
  return s.ch == ' ' ? blankColour(s.pen) == blankColour(pen_) : s.pen == pen_;
}

bool ScreenRenderer::eraseFits(const Pen& p) const {
  // Erasing paints the rest of the terminal's line: with a colour only where
  // the terminal erases in the current colour and is no wider than the screen.
  if (p.reverse) return false;
  if (p.bg == -1) return true;
  return caps_.backColourErase && termCols_ == cols_;
}

void ScreenRenderer::appendPenParams(const Pen& p, std::string& params) const {
  auto add = [&](int n) {
    if (!params.empty()) params.push_back(';');
    appendNumber(params, n);
  };
  auto colour = [&](int c, int base) {  // base 30 for the foreground, 40 for the background
    if (caps_.colour == ColourDepth::kDirect) {
      uint32_t rgb = kCgaPalette[static_cast<size_t>(c)];
      add(base + 8);
      add(2);
      add(static_cast<int>(rgb >> 16));
      add(static_cast<int>((rgb >> 8) & 0xFF));
      add(static_cast<int>(rgb & 0xFF));
    } else if (c >= 8) {
      add(base + 60 + ansiColour(c - 8));
    } else {
      add(base + ansiColour(c));
    }
  };
  if (p.bold) add(1);
  if (p.reverse) add(7);
  if (p.fg >= 0) colour(p.fg, 30);
  if (p.bg >= 0) colour(p.bg, 40);
}

void ScreenRenderer::setPen(const Pen& p, std::string& out) {
  if (penKnown_ && p == pen_) return;
  // From scratch: reset, then what differs from the default.
  std::string full = "0";
  std::string rest;
  appendPenParams(p, rest);
  if (!rest.empty()) full = "0;" + rest;
  std::string best = full;
  if (penKnown_) {
    std::string inc;
    auto add = [&](int n) {
      if (!inc.empty()) inc.push_back(';');
      appendNumber(inc, n);
    };
    if (pen_.bold && !p.bold) add(22);
    if (pen_.reverse && !p.reverse) add(27);
    Pen changed{p.fg == pen_.fg ? int8_t(-1) : p.fg, p.bg == pen_.bg ? int8_t(-1) : p.bg,
                p.bold && !pen_.bold, p.reverse && !pen_.reverse};
    std::string colours;
    appendPenParams(changed, colours);
    if (!colours.empty()) {
      if (!inc.empty()) inc.push_back(';');
      inc += colours;
    }
    if (p.fg != pen_.fg && p.fg < 0) add(39);
    if (p.bg != pen_.bg && p.bg < 0) add(49);
    if (inc.size() < best.size()) best = inc;
  }
  out += "\x1b[";
  if (best != "0") out += best;
  out.push_back('m');
  pen_ = p;
  penKnown_ = true;
}

std::string ScreenRenderer::horizontal(int row, int from, int to) const {
  if (from == to) return {};
  std::string best;
  bool have = false;
  auto offer = [&](std::string s) {
    if (!have || s.size() < best.size()) {
      best = std::move(s);
      have = true;
    }
  };
  // Forward from `start`: CUF, or the cells in between written again when
  // the current pen fits them.
  auto forward = [&](int start, std::string prefix) {
    if (start == to) return offer(prefix);
    offer(prefix + csiCount(to - start, 'C'));
    if (!penKnown_ || row >= rowsShown_ || to > cols_) return;
    std::string s = prefix;
    for (int c = start; c < to; ++c) {
      const Shown& sh = shadow(row, c);
      if (!sh.known || !penFits(sh)) return;
      appendGlyph(s, sh.ch, charMap_);
      if (have && s.size() >= best.size()) return;
    }
    offer(s);
  };
  if (to > from) {
    forward(from, {});
  } else {
    int d = from - to;
    if (d <= 3) offer(std::string(static_cast<size_t>(d), '\b'));
    offer(csiCount(d, 'D'));
  }
  forward(0, "\r");
  offer(csiCount(to + 1, 'G'));
  return best;
}

void ScreenRenderer::moveTo(int row, int col, std::string& out) {
  if (cursorKnown_ && row == curRow_ && col == curCol_) return;
  std::string best = cup(row, col);
  if (cursorKnown_) {
    std::string v;
    int dr = row - curRow_;
    if (dr > 0) v = dr <= 3 ? std::string(static_cast<size_t>(dr), '\n') : csiCount(dr, 'B');
    if (dr < 0) v = csiCount(-dr, 'A');
    std::string rel = v + horizontal(row, curCol_, col);
    if (rel.size() < best.size()) best = rel;
  }
  out += best;
  curRow_ = row;
  curCol_ = col;
  cursorKnown_ = true;
}

void ScreenRenderer::putGlyph(int row, int col, const Shown& s, std::string& out) {
  moveTo(row, col, out);
  if (!penFits(s)) setPen(s.pen, out);
  appendGlyph(out, s.ch, charMap_);
  shadow(row, col) = Shown{s.ch, pen_, true};
  if (col + 1 < termCols_) {
    curCol_ = col + 1;
  } else {
    cursorKnown_ = false;  // at the right margin terminals differ in where the cursor stays
  }
}

void ScreenRenderer::shiftRow(int termRow, const Shown* want, std::string& out) {
  // Cells pushed past the right margin must be the screen's last ones.
  if (!caps_.insertDelete || termCols_ != cols_) return;
  int first = 0;
  while (first < cols_ && sameLook(shadow(termRow, first), want[first])) ++first;
  if (first == cols_) return;
  int before = 0;
  for (int c = first; c < cols_; ++c) before += sameLook(shadow(termRow, c), want[c]) ? 0 : 1;
  constexpr int kMaxShift = 8;
  constexpr int kShiftCost = 8;  // the sequence and a few glyphs more
  for (int k = 1; k <= kMaxShift && first + k < cols_; ++k) {
    // Inserting k cells at `first`: the rest of the row moves right.
    bool insert = true, remove = true;
    int afterInsert = k, afterRemove = 0;
    for (int c = first + k; c < cols_ && insert; ++c)
      insert = sameLook(shadow(termRow, c - k), want[c]);
    for (int c = first; c < cols_ - k && remove; ++c)
      remove = sameLook(shadow(termRow, c + k), want[c]);
    for (int c = cols_ - k; c < cols_; ++c) afterRemove += want[c].ch == ' ' ? 0 : 1;
    if (!(insert && afterInsert + kShiftCost < before) &&
        !(remove && afterRemove + kShiftCost < before))
      continue;
    bool useInsert = insert && afterInsert + kShiftCost < before;
    moveTo(termRow, first, out);
    auto row = shadow_.begin() + termRow * cols_;
    if (useInsert) {
      out += csiCount(k, '@');
      std::copy_backward(row + first, row + cols_ - k, row + cols_);
      std::fill(row + first, row + first + k, Shown{});  // written right after
    } else {
      out += csiCount(k, 'P');
      std::copy(row + first + k, row + cols_, row + first);
      // The cells that come in at the right are erased in the current colour.
      Shown blank = penKnown_ && eraseFits(pen_) ? Shown{' ', pen_, true} : Shown{};
      std::fill(row + cols_ - k, row + cols_, blank);
    }
    return;
  }
}

void ScreenRenderer::drawRow(const PcScreen& screen, int termRow, std::string& out, bool mayShift) {
  int pcRow = termRow;
  std::array<Shown, 256> want;
  for (int c = 0; c < cols_; ++c) want[static_cast<size_t>(c)] = look(screen.at(c, pcRow));
  if (mayShift) shiftRow(termRow, want.data(), out);
  // blankTail[c]: cells c.. to the end are blanks of one colour; changed[c]:
  // how many of them the terminal does not show yet.
  std::array<bool, 257> blankTail;
  std::array<int, 257> changed;
  blankTail[static_cast<size_t>(cols_)] = true;
  changed[static_cast<size_t>(cols_)] = 0;
  int tailColour = want[static_cast<size_t>(cols_ - 1)].ch == ' '
                       ? blankColour(want[static_cast<size_t>(cols_ - 1)].pen)
                       : -2;
  for (int c = cols_ - 1; c >= 0; --c) {
    const Shown& w = want[static_cast<size_t>(c)];
    auto i = static_cast<size_t>(c);
    blankTail[i] = blankTail[i + 1] && w.ch == ' ' && blankColour(w.pen) == tailColour;
    changed[i] = changed[i + 1] + (sameLook(shadow(termRow, c), w) ? 0 : 1);
  }
  for (int c = 0; c < cols_; ++c) {
    const Shown& w = want[static_cast<size_t>(c)];
    if (sameLook(shadow(termRow, c), w)) continue;
    if (blankTail[static_cast<size_t>(c)] && changed[static_cast<size_t>(c)] >= 4) {
      // Erase to the end of the line when that is cheaper than writing blanks.
      const Pen* pen = nullptr;
      if (penFits(w) && eraseFits(pen_))
        pen = &pen_;
      else if (eraseFits(w.pen))
        pen = &w.pen;
      if (pen) {
        Pen p = *pen;
        moveTo(termRow, c, out);
        setPen(p, out);
        out += "\x1b[K";
        for (int k = c; k < cols_; ++k) shadow(termRow, k) = Shown{' ', pen_, true};
        return;
      }
    }
    putGlyph(termRow, c, w, out);
  }
}

void ScreenRenderer::repaintAll(const PcScreen& screen, std::string& out) {
  // Clear in the commonest blank colour where clearing paints only the PC
  // screen's cells; else in the terminal's default colours.
  Pen clearPen;
  if (caps_.colour != ColourDepth::kNone && caps_.backColourErase && termCols_ == cols_ &&
      termRows_ == rowsShown_) {
    std::array<int, 16> count{};
    std::array<Pen, 16> pen{};
    for (int r = 0; r < rowsShown_; ++r)
      for (int c = 0; c < cols_; ++c) {
        Shown s = look(screen.at(c, r));
        if (s.ch != ' ' || s.pen.bg < 0) continue;
        auto b = static_cast<size_t>(s.pen.bg);
        if (count[b]++ == 0) pen[b] = s.pen;
      }
    size_t most = static_cast<size_t>(std::max_element(count.begin(), count.end()) - count.begin());
    if (count[most] > 0) clearPen = pen[most];
  }
  setPen(clearPen, out);
  out += "\x1b[H\x1b[2J";
  curRow_ = curCol_ = 0;
  cursorKnown_ = true;
  std::fill(shadow_.begin(), shadow_.end(), Shown{' ', pen_, true});
  for (int r = 0; r < rowsShown_; ++r) drawRow(screen, r, out, false);
}

void ScreenRenderer::showNotice(std::string& out) {
  std::string text = "kavrin needs a terminal of at least ";
  appendNumber(text, PcScreen::kSmallestCols);
  text += "x";
  appendNumber(text, PcScreen::kSmallestRows);
  text += "; this one is ";
  appendNumber(text, termCols_);
  text += "x";
  appendNumber(text, termRows_);
  out += "\x1b[m\x1b[H\x1b[2J";
  penKnown_ = true;
  pen_ = Pen{};
  // Autowrap is off: break the text into lines of the terminal's width.
  int width = std::max(termCols_, 1);
  int lines = 0;
  for (size_t i = 0; i < text.size(); i += static_cast<size_t>(width)) {
    if (i > 0) out += "\r\n";
    out += text.substr(i, static_cast<size_t>(width));
    ++lines;
  }
  cursorKnown_ = false;
  cursorTermRow_ = std::min(lines, std::max(termRows_ - 1, 0));
  notice_ = true;
  valid_ = false;
}

int ScreenRenderer::diffCount(const PcScreen& screen, int top, int bottom, int shift) const {
  int n = 0;
  for (int r = top; r <= bottom; ++r) {
    int from = r + shift;
    if (from < top || from > bottom) {
      n += cols_;
      continue;
    }
    for (int c = 0; c < cols_; ++c)
      if (!sameLook(shadow(from, c), look(screen.at(c, r)))) ++n;
  }
  return n;
}

void ScreenRenderer::scrollRegion(int top, int bottom, int count, bool up, std::string& out) {
  // Lines that scroll in are erased in the current colour; on a terminal
  // wider than the screen that must be the default colour.
  if (!penKnown_ || !eraseFits(pen_)) setPen(Pen{}, out);
  bool whole = top == 0 && bottom == termRows_ - 1;
  if (!whole) {
    out += "\x1b[";
    appendNumber(out, top + 1);
    out.push_back(';');
    appendNumber(out, bottom + 1);
    out.push_back('r');
    curRow_ = curCol_ = 0;  // setting the region homes the cursor
    cursorKnown_ = true;
  }
  if (caps_.scrollSequences) {
    out += csiCount(count, up ? 'S' : 'T');
  } else {
    moveTo(top, 0, out);
    out += csiCount(count, up ? 'M' : 'L');
  }
  if (!whole) {
    out += "\x1b[r";
    curRow_ = curCol_ = 0;
    cursorKnown_ = true;
  }
  int height = bottom - top + 1;
  Shown blank{' ', pen_, true};
  auto row = [&](int r) { return shadow_.begin() + r * cols_; };
  if (up) {
    std::copy(row(top + count), row(bottom + 1), row(top));
    std::fill(row(top + height - count), row(bottom + 1), blank);
  } else {
    std::copy_backward(row(top), row(bottom + 1 - count), row(bottom + 1));
    std::fill(row(top), row(top + count), blank);
  }
}

void ScreenRenderer::replayScrolls(PcScreen& screen, std::string& out) {
  std::vector<ScrollEvent> events = screen.takeScrollEvents();
  // The cost of a scroll in bytes, about: set the region, scroll, reset it.
  constexpr int kScrollCost = 16;
  for (size_t i = 0; i < events.size();) {
    const ScrollEvent& ev = events[i];
    size_t n = 1;
    while (i + n < events.size() && events[i + n].left == ev.left && events[i + n].top == ev.top &&
           events[i + n].right == ev.right && events[i + n].bottom == ev.bottom &&
           events[i + n].up == ev.up)
      ++n;
    i += n;
    // Terminals scroll whole lines only; a part-width region is left to the diff.
    if (ev.left != 0 || ev.right != cols_ - 1) continue;
    int top = ev.top, bottom = ev.bottom;
    if (top < 0 || bottom >= rowsShown_ || top >= bottom) continue;
    int count = static_cast<int>(n);
    if (count > bottom - top) continue;
    int shift = ev.up ? count : -count;
    if (diffCount(screen, top, bottom, 0) - diffCount(screen, top, bottom, shift) <= kScrollCost)
      continue;
    scrollRegion(top, bottom, count, ev.up, out);
  }
}

void ScreenRenderer::render(PcScreen& screen, std::string& out) {
  charMap_ = screen.charMap();
  if (screen.cols() != cols_) {
    cols_ = screen.cols();
    valid_ = false;
  }
  if (termCols_ < cols_ || termRows_ < screen.rows()) {
    screen.takeScrollEvents();
    if (!notice_) showNotice(out);
    return;
  }
  notice_ = false;
  const int rows = screen.rows();
  if (rows != rowsShown_ || shadow_.size() != static_cast<size_t>(rows * cols_)) {
    rowsShown_ = rows;
    shadow_.assign(static_cast<size_t>(rows * cols_), Shown{});
    valid_ = false;
  }
  if (!valid_) {
    screen.takeScrollEvents();
    repaintAll(screen, out);
    valid_ = true;
  } else {
    replayScrolls(screen, out);
    for (int r = 0; r < rowsShown_; ++r) drawRow(screen, r, out);
  }
  cursorTermRow_ = screen.cursorRow();
  moveTo(cursorTermRow_, screen.cursorCol(), out);
}

}  // namespace kavrin::platform
