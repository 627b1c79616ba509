#include "engine/screen/status_row.h"

#include <algorithm>
#include <cstring>
#include <string>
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

// True while the cursor stands inside the status row's width: nothing of the
// row is written past the window's right edge, however narrow the window.
bool roomOnRow(Workspace& w) {
  int col, row;
  getCursor(w, col, row);
  return col - w.outLeft <= w.winCols && row == w.outTop;
}

// Writes one glyph of the status row, which fills the row and no more: the
// cursor's step past the last column is no message running onto the text.
void writeOnRow(Workspace& w, uint8_t c, void (*write)(Workspace&, uint8_t)) {
  const uint8_t wrapped = w.lineFlags & lineflag::kMessageWrapped;
  write(w, c);
  w.lineFlags = static_cast<uint8_t>((w.lineFlags & ~lineflag::kMessageWrapped) | wrapped);
}

// putChar for the status row: cut at the window's right edge.
void putOnRow(Workspace& w, uint8_t c) {
  if (roomOnRow(w)) writeOnRow(w, c, putChar);
}

// The digits of a field, then blanks up to its width, cut at the right edge.
void printFieldOnRow(Workspace& w, uint16_t n, int width) {
  char digits[6];
  int len = 0;
  for (uint16_t place = 10000; place > 0; place /= 10) {
    int digit = n / place;
    n = static_cast<uint16_t>(n % place);
    if (digit == 0 && len == 0 && place > 1) continue;
    digits[len++] = static_cast<char>('0' + digit);
  }
  for (int i = 0; i < std::max(len, width); ++i)
    putOnRow(w, i < len ? static_cast<uint8_t>(digits[i]) : ' ');
}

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
  while (*label) putOnRow(w, static_cast<uint8_t>(*label++));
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
    printFieldOnRow(w, column, kColNumberWidth);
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
  printFieldOnRow(w, line, kLineNumberWidth);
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
  std::string glyphs;
  for (size_t at = 0; at < shown.size();)
    glyphs.push_back(static_cast<char>(upper(platform::shownByte(w.charMap, shown, at))));
  // A name longer than the room to the window's right edge loses its first
  // characters, never its end (the extension, the part that tells files
  // apart), and never wraps onto the first text row.
  int col, row;
  getCursor(w, col, row);
  const int room = std::max(0, w.outLeft + w.winCols - col + 1);
  const size_t from = glyphs.size() > static_cast<size_t>(room) ? glyphs.size() - room : 0;
  for (size_t i = from; i < glyphs.size(); ++i)
    writeOnRow(w, static_cast<uint8_t>(glyphs[i]), writeGlyph);
}

}  // namespace kavrin::engine
