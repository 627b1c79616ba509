/*
 * Keeps the text screen as one row-by-row array of cells, with a cursor, a dirty flag and a log of
 * scrolls. Drawing changes the cells at once and sets the flag; a scroll is also logged for the
 * backend to take. A change of mode or size rebuilds the array and empties the log.
 */
#include "platform/pc_screen.h"

#include <algorithm>

namespace kavrin::platform {

PcScreen::PcScreen() {
  setVideoMode(3);
}

void PcScreen::setVideoMode(uint8_t mode) {
  mode_ = mode;
  // sizeCols_ survives a 40-column mode, so going from mode 1 back to 3 restores the width last
  // set.
  cols_ = (mode == 0 || mode == 1) ? 40 : sizeCols_;
  cells_.assign(static_cast<size_t>(cols_ * rows_), Cell{' ', 0x07});
  curCol_ = curRow_ = 0;
  scrolls_.clear();
  dirty_ = true;
}

void PcScreen::setSize(int cols, int rows, int shiftUp) {
  cols = std::clamp(cols, 1, kMaxCols);
  rows = std::clamp(rows, 1, kMaxRows);
  sizeCols_ = cols;
  if (mode_ == 0 || mode_ == 1) cols = cols_;  // a 40-column mode keeps its width
  std::vector<Cell> cells(static_cast<size_t>(cols * rows), Cell{' ', 0x07});
  for (int r = 0; r < rows; ++r) {
    // With shiftUp 2, new row 0 takes old row 2; rows with no source on the old screen stay blank.
    const int from = r + shiftUp;
    if (from < 0 || from >= rows_) continue;
    for (int c = 0; c < std::min(cols, cols_); ++c)
      cells[static_cast<size_t>(r * cols + c)] = at(c, from);
  }
  // at() indexes with cols_, so the old width must stay until the copy is done.
  cells_.swap(cells);
  cols_ = cols;
  rows_ = rows;
  curCol_ = std::clamp(curCol_, 0, cols_ - 1);
  curRow_ = std::clamp(curRow_ - shiftUp, 0, rows_ - 1);
  scrolls_.clear();
  dirty_ = true;
}

void PcScreen::setCursor(int col, int row) {
  curCol_ = std::clamp(col, 0, cols_ - 1);
  curRow_ = std::clamp(row, 0, rows_ - 1);
  dirty_ = true;
}

void PcScreen::writeCharAttr(uint8_t ch, uint8_t attr) {
  at(curCol_, curRow_) = Cell{ch, attr};
  dirty_ = true;
}

void PcScreen::writeCells(uint32_t byteOffset, const Cell* cells, int count) {
  // On an 80-column screen, offset 162 gives cell 81: row 1, column 1.
  size_t first = byteOffset / 2u;
  for (int i = 0; i < count && first + i < cells_.size(); ++i) cells_[first + i] = cells[i];
  dirty_ = true;
}

void PcScreen::scroll(int left, int top, int right, int bottom, uint8_t attr, bool up) {
  left = std::clamp(left, 0, cols_ - 1);
  right = std::clamp(right, 0, cols_ - 1);
  top = std::clamp(top, 0, rows_ - 1);
  bottom = std::clamp(bottom, 0, rows_ - 1);
  if (left > right || top > bottom) return;
  if (up) {
    // Copying from the top down reads each row before it is overwritten; scrolling down needs the
    // opposite order.
    for (int r = top; r < bottom; ++r)
      for (int c = left; c <= right; ++c) at(c, r) = at(c, r + 1);
    for (int c = left; c <= right; ++c) at(c, bottom) = Cell{' ', attr};
  } else {
    for (int r = bottom; r > top; --r)
      for (int c = left; c <= right; ++c) at(c, r) = at(c, r - 1);
    for (int c = left; c <= right; ++c) at(c, top) = Cell{' ', attr};
  }
  // The clamped coordinates are at most 254, so they fit the event's single bytes.
  scrolls_.push_back(ScrollEvent{static_cast<uint8_t>(left), static_cast<uint8_t>(top),
                                 static_cast<uint8_t>(right), static_cast<uint8_t>(bottom), up});
  dirty_ = true;
}

void PcScreen::scrollUp(int left, int top, int right, int bottom, uint8_t attr) {
  scroll(left, top, right, bottom, attr, true);
}

void PcScreen::scrollDown(int left, int top, int right, int bottom, uint8_t attr) {
  scroll(left, top, right, bottom, attr, false);
}

std::string PcScreen::rowText(int row) const {
  std::string s;
  for (int c = 0; c < cols_; ++c) s.push_back(static_cast<char>(at(c, row).ch));
  return s;
}

std::vector<ScrollEvent> PcScreen::takeScrollEvents() {
  std::vector<ScrollEvent> out;
  out.swap(scrolls_);
  return out;
}

}  // namespace kavrin::platform
