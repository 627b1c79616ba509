#include "engine/screen/status_row.h"

#include <cstring>
#include <string_view>

#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/window.h"
#include "platform/cp437.h"

namespace kavrin::engine {

namespace {

// The line count stops to look for a key every this many lines.
constexpr uint16_t kCountCheckEvery = 256;

// Window columns of the status row's fields.
constexpr int kLineLabelCol = 6;
constexpr int kLineNumberCol = 11;
constexpr int kColLabelCol = 16;
constexpr int kColNumberCol = 20;
constexpr int kInsertCol = 24;
constexpr int kIndentCol = 31;
constexpr int kTabCol = 38;
constexpr int kFileNameCol = 42;
constexpr int kLineNumberWidth = 5;
constexpr int kColNumberWidth = 3;
// The narrowest windows (last-column index) that show each optional field.
constexpr int kIndentMinCols = 36;
constexpr int kTabMinCols = 40;
constexpr int kFileNameMinCols = 55;

int printDigits(Workspace& w, uint16_t n) {
  int written = 0;
  for (uint16_t place = 10000; place > 0; place /= 10) {
    int digit = n / place;
    n = static_cast<uint16_t>(n % place);
    if (digit == 0 && written == 0 && place > 1) continue;
    putChar(w, static_cast<uint8_t>('0' + digit));
    ++written;
  }
  return written;
}

// A field's label at window column `col` of row 0, in statusAttr.
void writeLabelAt(Workspace& w, int col, const char* label) {
  placeCursor(w, col, 0);
  selectAttr(w, kStatus);
  while (*label) writeChar(w, static_cast<uint8_t>(*label++));
}

void drawWholeRow(Workspace& w) {
  w.statusValid = true;
  w.shownLineStart = TextPos();
  w.shownColumn = 0;
  placeCursor(w, 0, 0);
  blankRow(w);
  if (w.winCols >= kFileNameMinCols) {
    placeCursor(w, kFileNameCol, 0);
    showFileName(w);
  }
  writeLabelAt(w, kLineLabelCol, "Line ");
  writeLabelAt(w, kColLabelCol, "Col ");
  uint16_t flags = w.modeFlags();
  if (flags & mode::kInsert) writeLabelAt(w, kInsertCol, "Insert");
  if ((flags & mode::kAutoIndent) && w.winCols >= kIndentMinCols)
    writeLabelAt(w, kIndentCol, "Indent");
  if ((flags & mode::kTabMode) && w.winCols >= kTabMinCols) writeLabelAt(w, kTabCol, "Tab");
}

}  // namespace

void updateStatus(Workspace& w) {
  if (keyAvailable(w)) return;
  selectAttr(w, kStatus);
  if (!w.statusValid) drawWholeRow(w);

  uint8_t column = static_cast<uint8_t>(w.scrollCol + w.cursorCol + 1);
  if (column != w.shownColumn) {
    w.shownColumn = column;
    placeCursor(w, kColNumberCol, 0);
    printNumberField(w, column, kColNumberWidth);
  }

  placeTextCursor(w);
  if (w.lineStart == w.shownLineStart) return;
  if (keyAvailable(w)) return;
  uint16_t line = 1;
  for (TextPos p = w.textStart(); p < w.lineStart; ++p) {
    if (w.at(p) != kLF) continue;
    ++line;
    // A key that arrives during a long count postpones the line field.
    if (line % kCountCheckEvery == 0 && keyAvailable(w)) return;
  }
  placeCursor(w, kLineNumberCol, 0);
  printNumberField(w, line, kLineNumberWidth);
  w.shownLineStart = w.lineStart;
  placeTextCursor(w);
}

void printNumber(Workspace& w, uint16_t n) {
  printDigits(w, n);
}

void printNumberField(Workspace& w, uint16_t n, int width) {
  for (int written = printDigits(w, n); written < width; ++written) putChar(w, ' ');
}

void showFileName(Workspace& w) {
  const char* name = w.params.fileName;
  if (!name || name[0] == '\0') return;
  const char* slash = std::strrchr(name, '/');
  const std::string_view shown(slash ? slash + 1 : name);
  // A long name is cut at the window's right edge rather than wrapped onto
  // the first text row.
  int col, row;
  getCursor(w, col, row);
  size_t at = 0;
  for (int room = w.outRight - col + 1; at < shown.size() && room > 0; --room)
    writeGlyph(w, upper(platform::shownByte(w.charMap, shown, at)));
}

}  // namespace kavrin::engine
