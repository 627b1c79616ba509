/*
 * Keeps the screen as one vector of cells, row after row, and notes what a mirroring backend
 * needs. The drawing methods set the dirty flag, and each scroll also queues an event until
 * takeScrollEvents collects it. A mode change blanks the cells and so drops the queued scrolls,
 * which refer to the old contents.
 */
#include "platform/pc_screen.h"

#include <algorithm>

namespace kavrin::platform {

PcScreen::PcScreen() {
  setVideoMode(3);
}

void PcScreen::setVideoMode(uint8_t mode) {
  mode_ = mode;
  cols_ = (mode == 0 || mode == 1) ? 40 : 80;
  cells_.assign(static_cast<size_t>(cols_ * kRows), Cell{' ', 0x07});
  curCol_ = curRow_ = 0;
  scrolls_.clear();
  dirty_ = true;
}

void PcScreen::setCursor(int col, int row) {
  curCol_ = std::clamp(col, 0, cols_ - 1);
  curRow_ = std::clamp(row, 0, kRows - 1);
  dirty_ = true;
}

void PcScreen::writeCharAttr(uint8_t ch, uint8_t attr) {
  at(curCol_, curRow_) = Cell{ch, attr};
  dirty_ = true;
}

void PcScreen::writeCells(uint16_t byteOffset, const Cell* cells, int count) {
  // At 80 columns offset 160 is cell 80, the start of row 1; an odd offset counts as the cell it
  // falls in. Cells past the end of the screen are dropped.
  size_t first = byteOffset / 2u;
  for (int i = 0; i < count && first + i < cells_.size(); ++i) cells_[first + i] = cells[i];
  dirty_ = true;
}

void PcScreen::scroll(int left, int top, int right, int bottom, uint8_t attr, bool up) {
  left = std::clamp(left, 0, cols_ - 1);
  right = std::clamp(right, 0, cols_ - 1);
  top = std::clamp(top, 0, kRows - 1);
  bottom = std::clamp(bottom, 0, kRows - 1);
  if (left > right || top > bottom) return;
  // Rows are copied starting at the edge they move towards, so each is read before it is
  // overwritten.
  if (up) {
    for (int r = top; r < bottom; ++r)
      for (int c = left; c <= right; ++c) at(c, r) = at(c, r + 1);
    for (int c = left; c <= right; ++c) at(c, bottom) = Cell{' ', attr};
  } else {
    for (int r = bottom; r > top; --r)
      for (int c = left; c <= right; ++c) at(c, r) = at(c, r - 1);
    for (int c = left; c <= right; ++c) at(c, top) = Cell{' ', attr};
  }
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
  // The swap leaves the queue empty, so no event comes twice.
  out.swap(scrolls_);
  return out;
}

}  // namespace kavrin::platform
