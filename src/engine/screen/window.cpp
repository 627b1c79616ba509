#include "engine/screen/window.h"

#include <algorithm>
#include <optional>

#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

constexpr int kRowCountLimit = 256;

int windowWidth(const Workspace& w) {
  return w.winCols + 1;
}

// Builds a row of cells, up to the widest window; selects attributes only
// while screen output is on, as the console would see them.
class RowBuilder {
 public:
  explicit RowBuilder(Workspace& w, int limit) : w_(w), limit_(std::min(limit, kMaxWindowCols)) {}
  void select(AttrIndex a) {
    if (w_.screenOutput) selectAttr(w_, a);
  }
  bool full() const { return count_ >= limit_; }
  void put(uint8_t ch) {
    if (count_ >= limit_) return;
    cells_[count_++] = platform::Cell{ch, w_.currentAttr};
  }
  // Fills to n cells with blanks in the attribute selected last, then copies
  // the n cells so that they end at the window's right edge.
  void finish(int n) {
    n = std::min(n, kMaxWindowCols);
    while (count_ < n) cells_[count_++] = platform::Cell{' ', w_.currentAttr};
    if (!w_.screenOutput) return;
    int W = windowWidth(w_);
    uint32_t offset = w_.windowOrigin + static_cast<uint32_t>(w_.rowStride * w_.drawRow) +
                      static_cast<uint32_t>(2 * (W - n));
    writeCells(w_, offset, cells_, n);
  }

 private:
  Workspace& w_;
  int limit_;
  int count_ = 0;
  platform::Cell cells_[kMaxWindowCols];
};

AttrIndex textAttrAt(Workspace& w, TextPos p) {
  return (w.blockShown() && w.blockBegin() <= p && p < w.blockEnd()) ? kBlock : kNormal;
}

AttrIndex lineAttrAt(Workspace& w, LineCol q) {
  return (w.blockShown() && q >= w.lineBlockBegin && q < w.lineBlockEnd) ? kBlock : kNormal;
}

// Puts one non-TAB, non-CR byte as the window shows it.
void putShown(RowBuilder& row, uint8_t b, bool fromLineBuffer) {
  if (b == 0 && fromLineBuffer) {
    row.put(' ');
  } else if (isControl(b)) {
    row.select(kStatus);
    row.put(shownAsLetter(b));
  } else {
    row.put(b == 255 ? 1 : b);
  }
}

TextPos skipPastLineFeed(Workspace& w, TextPos p) {
  auto next = nextLineStart(w, p);
  return next ? *next : w.textEnd();
}

TextPos rowPosition(Workspace& w, int row) {
  TextPos p = w.topLine;
  for (int r = 1; r < row; ++r) {
    auto next = nextLineStart(w, p);
    if (!next) return w.textEnd();
    p = *next;
  }
  return p;
}

void refresh(Workspace& w, bool stopForKeys) {
  placeTextCursor(w);
  TextPos p = rowPosition(w, w.redrawFrom);
  bool testKey = true;
  for (;;) {
    if (stopForKeys && testKey && keyAvailable(w)) break;
    testKey = true;
    if (w.redrawFrom > w.winRows) break;
    int r = w.redrawFrom++;
    // The cursor row shows the LineBuffer while the line is loaded; a line
    // stored meanwhile is drawn from the text like any other.
    if (r == w.cursorRow && (w.lineFlags & lineflag::kLoaded)) {
      p = skipPastLineFeed(w, p);
      testKey = false;
      continue;
    }
    w.drawRow = static_cast<uint8_t>(r);
    if (p < w.textEnd()) {
      // Rows follow the lines as the cursor counts them, by LF: a row drawn
      // over a bare LF runs on, but the next row still starts after it.
      drawRowFromText(w, p);
      p = skipPastLineFeed(w, p);
    } else {
      if (w.screenOutput) selectAttr(w, kNormal);
      blankRow(w);
    }
  }
  placeTextCursor(w);
}

// Lines from `from` forward until `to`, counting at most `limit` steps;
// gives the count, or nullopt when `to` is not reached.
std::optional<int> linesBetween(Workspace& w, TextPos from, TextPos to, int limit) {
  int n = 0;
  TextPos p = from;
  while (p < to) {
    if (n >= limit) return std::nullopt;
    auto next = nextLineStart(w, p);
    if (!next) return std::nullopt;
    p = *next;
    ++n;
  }
  return p == to ? std::optional<int>(n) : std::nullopt;
}

void scrollViewUpOneLine(Workspace& w) {
  if (auto next = nextLineStart(w, w.topLine)) w.topLine = *next;
  placeCursor(w, 0, 1);
  selectAttr(w, kNormal);
  deleteScreenLine(w);
}

}  // namespace

void installEditWindow(Workspace& w) {
  w.savedOutWindow[0] = static_cast<uint16_t>(w.outLeft | (w.outTop << 8));
  w.savedOutWindow[1] = static_cast<uint16_t>(w.outRight | (w.outBottom << 8));
  takeWindowGeometry(w);
}

void takeWindowGeometry(Workspace& w) {
  takeScreenWidth(w);
  w.outLeft = w.params.winLeft;
  w.outTop = w.params.winTop;
  w.outRight = w.params.winRight;
  w.outBottom = w.params.winBottom;
  int cols = w.params.winRight - w.params.winLeft;
  w.winCols = static_cast<uint8_t>(std::min({cols, w.rowStride / 2 - 1, kMaxWindowCols - 1}));
  w.winRows = static_cast<uint8_t>(w.params.winBottom - w.params.winTop);
  w.windowOrigin = static_cast<uint32_t>(w.rowStride * w.params.winTop + 2 * w.params.winLeft);
}

void restoreOutputWindow(Workspace& w) {
  w.outLeft = static_cast<uint8_t>(w.savedOutWindow[0] & 0xFF);
  w.outTop = static_cast<uint8_t>(w.savedOutWindow[0] >> 8);
  w.outRight = static_cast<uint8_t>(w.savedOutWindow[1] & 0xFF);
  w.outBottom = static_cast<uint8_t>(w.savedOutWindow[1] >> 8);
}

void placeTextCursor(Workspace& w) {
  placeCursor(w, w.cursorCol, w.cursorRow);
}

void blankRow(Workspace& w) {
  if (!w.screenOutput) return;
  int W = windowWidth(w);
  RowBuilder row(w, W);
  row.finish(W);
}

TextPos drawRowFromText(Workspace& w, TextPos p) {
  int W = windowWidth(w);
  RowBuilder row(w, W - 1);
  TextPos end = w.textEnd();
  int d = 0;
  if (w.scrollCol > 0) {
    for (;;) {
      if (p >= end) {
        row.select(kNormal);
        row.finish(W);
        return p;
      }
      TextPos at = p;
      uint8_t b = w.at(p++);
      if (b == kCR || b == kLF) {
        // The line ends left of the window: the row is blank in the attribute
        // of the line's end, as the row of the loaded line shows it (a block
        // over the end of a line reaches the right edge).
        row.select(textAttrAt(w, at));
        row.finish(W);
        return b == kCR ? skipPastLineFeed(w, at) : p;
      }
      d = (b == kTAB) ? tabSpanEnd(d) + 1 : d + 1;
      if (d < w.scrollCol) continue;
      if (d > w.scrollCol) --p;  // a TAB straddling the left edge: draw its visible part
      d = w.scrollCol;
      break;
    }
  }
  for (;;) {
    if (row.full()) {
      p = skipPastLineFeed(w, p);
      break;
    }
    row.select(textAttrAt(w, p));
    if (p >= end) break;
    uint8_t b = w.at(p++);
    if (b == kCR) {
      p = (p < end) ? skipPastLineFeed(w, p - 1) : p;
      break;
    }
    if (b == kTAB) {
      const int last = tabSpanEnd(d);
      do {
        row.put(' ');
      } while (d++ != last && !row.full());
    } else {
      putShown(row, b, false);
      ++d;
    }
  }
  row.finish(W);
  return p;
}

namespace {

// The LineBuffer row shows the line as storing it would leave it: the
// content up to the last non-blank, then blanks to the right edge in the
// attribute of the line's CR (in-line marks beyond the content count at the
// CR, where storing pulls them back). So the row does not depend on where the
// cursor stands, and it is the row drawn from the text once the line is
// stored.
void drawFromLineBuffer(Workspace& w, RowBuilder& row, LineCol q) {
  w.drawLimit = static_cast<LineCol>(lastNonBlank(w) + 1);
  while (!row.full()) {
    if (q >= w.drawLimit || q >= kLineBufferSize) {
      row.select(storedLineAttr(w, w.drawLimit, w.drawLimit));
      break;
    }
    row.select(lineAttrAt(w, q));
    uint8_t b = w.lineBuffer[q++];
    if (b == kTAB) {
      row.put(' ');
    } else if (b == kCR) {
      row.select(kStatus);
      row.put('M');
    } else {
      putShown(row, b, true);
    }
  }
}

}  // namespace

void drawCursorRow(Workspace& w) {
  w.drawingLineBuffer = true;
  placeCursor(w, 0, w.cursorRow);
  w.drawRow = w.cursorRow;
  int W = windowWidth(w);
  RowBuilder row(w, W - 1);
  drawFromLineBuffer(w, row, w.scrollCol);
  row.finish(W);
  w.drawingLineBuffer = false;
}

void drawCursorRowTail(Workspace& w) {
  w.drawingLineBuffer = true;
  placeTextCursor(w);
  w.drawRow = w.cursorRow;
  // Blanks just before the cursor turn from the row's tail into content (or
  // back) when the edit moves the line's last non-blank past them; under a
  // shown block that changes their attribute, so they are drawn too.
  LineCol from = w.cursorPtr;
  if (w.blockShown())
    while (from > w.scrollCol && w.lineBuffer[from - 1] == ' ') --from;
  int n = w.winCols - (from - w.scrollCol) + 1;
  RowBuilder row(w, n - 1);
  drawFromLineBuffer(w, row, from);
  row.finish(n);
  w.drawingLineBuffer = false;
}

void refreshWindow(Workspace& w) {
  refresh(w, true);
}

void refreshWindowAll(Workspace& w) {
  refresh(w, false);
}

void drawWindowRow(Workspace& w, int row) {
  TextPos p = rowPosition(w, row);
  w.drawRow = static_cast<uint8_t>(row);
  if (p < w.textEnd()) {
    drawRowFromText(w, p);
  } else {
    if (w.screenOutput) selectAttr(w, kNormal);
    blankRow(w);
  }
}

void markAllRows(Workspace& w) {
  w.redrawFrom = 1;
}

void deleteCursorRowLine(Workspace& w) {
  placeCursor(w, 0, w.cursorRow);
  if (w.screenOutput) selectAttr(w, kNormal);
  deleteScreenLine(w);
  // The rows below moved up one, those still to be drawn with them: the
  // first of them now stands one row higher.
  if (w.redrawFrom > w.cursorRow && w.redrawFrom <= w.winRows) --w.redrawFrom;
  drawWindowRow(w, w.winRows);
}

void trackColumn(Workspace& w, LineCol q) {
  int c = q;
  int width = w.winCols;
  bool scrolled = false;
  if (c < w.scrollCol) {
    w.scrollCol = static_cast<uint8_t>(c);
    w.cursorCol = 0;
    scrolled = true;
  } else if (c - w.scrollCol < width) {
    w.cursorCol = static_cast<WinCol>(c - w.scrollCol);
  } else {
    w.scrollCol = static_cast<uint8_t>(c - width + 1);
    w.cursorCol = static_cast<WinCol>(width - 1);
    scrolled = true;
  }
  if (scrolled) {
    drawCursorRow(w);
    markAllRows(w);
  }
}

void trackLine(Workspace& w) {
  if (!w.screenOutput) return;
  for (;;) {
    if (w.topLine < w.textStart()) w.topLine = w.textStart();
    if (w.lineStart == w.topLine) {
      w.cursorRow = 1;
      return;
    }
    if (w.lineStart < w.topLine) {
      auto k = linesBetween(w, w.lineStart, w.topLine, 2);
      w.topLine = w.lineStart;
      w.cursorRow = 1;
      w.redrawCursorRow = true;
      if (k && *k < w.winRows) {
        placeCursor(w, 0, 1);
        selectAttr(w, kNormal);
        for (int i = 0; i < *k; ++i) insertScreenLine(w);
        if (*k == 2) markAllRows(w);
      } else {
        markAllRows(w);
      }
      return;
    }
    auto lines = linesBetween(w, w.topLine, w.lineStart, kRowCountLimit - 1);
    int r = lines ? 1 + *lines : kRowCountLimit;
    int rows = w.winRows;
    bool jump = false;
    if (r >= kRowCountLimit) {
      jump = true;
    } else if (r < rows) {
      w.cursorRow = static_cast<WinRow>(r);
      return;
    } else if (r == rows && w.lineStepMove) {
      w.cursorRow = static_cast<WinRow>(rows - 1);
      if (w.redrawFrom != 1 && w.redrawFrom != 2 && w.redrawFrom != rows + 1) w.redrawFrom -= 2;
      scrollViewUpOneLine(w);
      drawWindowRow(w, rows);
      return;
    } else {
      int d = r - rows + 1;
      if (d > 2 || r >= 2 * rows || w.redrawFrom <= d) {
        jump = true;
      } else {
        w.redrawFrom = static_cast<uint8_t>(w.redrawFrom - d);
        for (int i = 0; i < d; ++i) scrollViewUpOneLine(w);
        w.cursorRow = static_cast<WinRow>(rows - 1);
        return;
      }
    }
    if (jump) {
      // The current line goes to the lowest cursor row.
      TextPos top = w.lineStart;
      for (int i = 0; i < rows - 2; ++i) {
        auto prev = prevLineStart(w, top);
        if (!prev) break;
        top = *prev;
      }
      w.topLine = top;
      markAllRows(w);
      w.redrawCursorRow = true;
    }
  }
}

}  // namespace kavrin::engine
