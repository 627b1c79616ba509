// The PC text screen in memory: the model that the engine draws into and that
// every console backend mirrors or reads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/char_map.h"

namespace kavrin::platform {

// One character cell of the text screen: the character byte (CP437) and its
// attribute byte (low nibble foreground, high nibble background).
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

// A whole-region scroll by one line that the screen has carried out since the
// last time a backend looked. The terminal backend replays these with the
// terminal's own scrolling so that one-line moves cost one line of output.
struct ScrollEvent {
  uint8_t left, top, right, bottom;  // inclusive screen coordinates
  bool up;                           // true: lines move up (the bottom one is new)
};

// The PC text screen of the video BIOS, a hardware cursor and a video mode.
// It starts as the PC's 25 rows of 80 (or 40) cells; a console whose display
// has another size gives the screen that size (setSize). Everything here
// mirrors what the BIOS and screen memory offer; nothing knows about
// terminals.
class PcScreen {
 public:
  // The PC's own screen, which a screen has until it is given a size.
  static constexpr int kPcCols = 80;
  static constexpr int kPcRows = 25;
  // The largest size a screen takes: a cell's column and row are single
  // bytes in the engine's geometry.
  static constexpr int kMaxCols = 255;
  static constexpr int kMaxRows = 255;
  // The smallest display the editor works on: a status row, four text rows
  // and the help line, 40 columns wide (the PC's narrow text mode).
  static constexpr int kSmallestCols = 40;
  static constexpr int kSmallestRows = 6;

  PcScreen();

  uint8_t videoMode() const { return mode_; }
  // Sets the video mode; like the BIOS this clears the screen. The 40-column
  // modes 0 and 1 are 40 cells wide, the others as wide as the screen's size.
  void setVideoMode(uint8_t mode);
  // Gives the screen another size (limited to kMaxCols x kMaxRows). The cells
  // that stay inside it keep what they show, shifted up by `shiftUp` rows
  // (those above are lost); new cells are blank. The cursor moves with its
  // cell, into the screen when its cell is gone. Pending scroll events are
  // dropped: they were for the old size.
  void setSize(int cols, int rows, int shiftUp = 0);
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  // Bytes per row of screen memory (2 per cell).
  int rowStride() const { return cols_ * 2; }

  void setCursor(int col, int row);
  int cursorCol() const { return curCol_; }
  int cursorRow() const { return curRow_; }

  // Writes one character with attribute at the cursor; the cursor stays.
  void writeCharAttr(uint8_t ch, uint8_t attr);
  // Stores cells into screen memory at a byte offset (2 bytes a cell);
  // cells past the screen's end are dropped.
  void writeCells(uint32_t byteOffset, const Cell* cells, int count);
  // Moves the region up (or down) by one line; the line brought in is blank
  // in the given attribute.
  void scrollUp(int left, int top, int right, int bottom, uint8_t attr);
  void scrollDown(int left, int top, int right, int bottom, uint8_t attr);

  const Cell& at(int col, int row) const { return cells_[row * cols_ + col]; }
  Cell& at(int col, int row) { return cells_[row * cols_ + col]; }
  // The characters of one row as text (CP437 bytes as chars), for tests.
  std::string rowText(int row) const;

  // What the character bytes stand for: the map of the text being edited,
  // or null for the plain PC set. A backend shows each byte as the map's
  // character and gives typed characters the map's bytes.
  void setCharMap(std::shared_ptr<CharMap> map) { charMap_ = std::move(map); }
  CharMap* charMap() const { return charMap_.get(); }

  // Scrolls since the last take, in order.
  std::vector<ScrollEvent> takeScrollEvents();
  // Set by every change; cleared by the backend that mirrors the screen.
  bool dirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }

 private:
  void scroll(int left, int top, int right, int bottom, uint8_t attr, bool up);

  uint8_t mode_ = 3;
  int cols_ = kPcCols;
  int rows_ = kPcRows;
  int sizeCols_ = kPcCols;  // the width set by setSize, for the wide modes
  int curCol_ = 0, curRow_ = 0;
  std::vector<Cell> cells_;
  std::vector<ScrollEvent> scrolls_;
  bool dirty_ = true;
  std::shared_ptr<CharMap> charMap_;
};

}  // namespace kavrin::platform
