/*
 * Turns a stream of bytes into changes on a grid of cells. feed() is the way in: it splits the
 * stream into control bytes, characters and escape sequences, gives characters to put() and CSI
 * sequences to csi(), which decodes the parameters and passes colours and styles on to sgr().
 * Printing takes the whole pen that sgr() sets, erasing at most its background. Input that is not
 * supported adds an entry to errors_, and the feed goes on.
 */
#include "mini_terminal.h"

#include <algorithm>

#include "platform/cp437.h"

namespace kavrin::platform::test {

MiniTerminal::MiniTerminal(int cols, int rows, bool backColourErase)
    : cols_(cols), rows_(rows), bce_(backColourErase), cells_(cols * rows), bottom_(rows - 1) {}

// An erased cell is a default cell, except that with back colour erase it takes the pen's
// background. Bold, reverse and the foreground never carry over.
TermCell MiniTerminal::blank() const {
  TermCell c;
  if (bce_) c.bg = pen_.bg;
  return c;
}

void MiniTerminal::put(char32_t ch) {
  TermCell c = pen_;
  c.ch = ch;
  cells_[row_ * cols_ + col_] = c;
  if (col_ < cols_ - 1) ++col_;  // autowrap is off: the cursor stays in the last column
}

void MiniTerminal::scrollUp(int top, int bottom, int n) {
  for (int i = 0; i < n; ++i) {
    // Going from the top down, each row is read before the next step overwrites it. A count larger
    // than the region just leaves it blank.
    for (int r = top; r < bottom; ++r)
      std::copy_n(cells_.begin() + (r + 1) * cols_, cols_, cells_.begin() + r * cols_);
    std::fill_n(cells_.begin() + bottom * cols_, cols_, blank());
  }
}

void MiniTerminal::scrollDown(int top, int bottom, int n) {
  for (int i = 0; i < n; ++i) {
    // The reverse order of scrollUp(), for the same reason: the source row lies above its
    // destination.
    for (int r = bottom; r > top; --r)
      std::copy_n(cells_.begin() + (r - 1) * cols_, cols_, cells_.begin() + r * cols_);
    std::fill_n(cells_.begin() + top * cols_, cols_, blank());
  }
}

void MiniTerminal::sgr(const std::vector<int>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    int v = p[i];
    if (v == 0)
      pen_ = TermCell{};
    else if (v == 1)
      pen_.bold = true;
    else if (v == 22)
      pen_.bold = false;
    else if (v == 7)
      pen_.reverse = true;
    else if (v == 27)
      pen_.reverse = false;
    else if (v >= 30 && v <= 37)
      pen_.fg = v - 30;
    else if (v >= 90 && v <= 97)
      pen_.fg = v - 90 + 8;
    else if (v == 39)
      pen_.fg = -1;
    else if (v >= 40 && v <= 47)
      pen_.bg = v - 40;
    else if (v >= 100 && v <= 107)
      pen_.bg = v - 100 + 8;
    else if (v == 49)
      pen_.bg = -1;
    else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
      // Bit 24 marks a direct colour, so that RGB black, 0x1000000, differs from ANSI colour 0.
      // For example 38;2;255;255;85 gives 0x1FFFF55.
      int rgb = 0x1000000 | (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4];
      (v == 38 ? pen_.fg : pen_.bg) = rgb;
      // Skips the 2 and the three components; the loop's own step passes the 38 or 48.
      i += 4;
    } else {
      errors_.push_back("SGR " + std::to_string(v));
    }
  }
}

void MiniTerminal::csi(std::string_view params, char final) {
  std::vector<int> p;
  int v = 0;
  bool any = false;
  for (char ch : params) {
    if (ch == ';') {
      // An empty parameter counts as 0, so ";5" gives {0, 5}.
      p.push_back(any ? v : 0);
      v = 0;
      any = false;
    } else if (ch >= '0' && ch <= '9') {
      v = v * 10 + (ch - '0');
      any = true;
    } else {
      errors_.push_back("CSI " + std::string(params) + final);
      return;
    }
  }
  // The last parameter has no semicolon after it. Pushing it here also means p is never empty, so
  // a bare "m" reaches sgr() as a 0 and resets the pen.
  p.push_back(any ? v : 0);
  // Zero and absent both select the default.
  auto arg = [&](size_t i, int def) { return i < p.size() && p[i] != 0 ? p[i] : def; };
  switch (final) {
    case 'H':
      // Positions are 1-based on the wire and 0-based here; those past the edge stop at the last
      // row or column.
      row_ = std::min(arg(0, 1), rows_) - 1;
      col_ = std::min(arg(1, 1), cols_) - 1;
      break;
    case 'A':
      row_ = std::max(row_ - arg(0, 1), 0);
      break;
    case 'B':
      row_ = std::min(row_ + arg(0, 1), rows_ - 1);
      break;
    case 'C':
      col_ = std::min(col_ + arg(0, 1), cols_ - 1);
      break;
    case 'D':
      col_ = std::max(col_ - arg(0, 1), 0);
      break;
    case 'G':
      col_ = std::min(arg(0, 1), cols_) - 1;
      break;
    case 'd':
      row_ = std::min(arg(0, 1), rows_) - 1;
      break;
    case 'K':
      if (arg(0, 0) != 0) errors_.push_back("EL with a parameter");
      std::fill(cells_.begin() + row_ * cols_ + col_, cells_.begin() + (row_ + 1) * cols_, blank());
      break;
    case 'J':
      if (arg(0, 0) != 2) errors_.push_back("ED other than 2");
      std::fill(cells_.begin(), cells_.end(), blank());
      break;
    case 'm':
      sgr(p);
      break;
    case 'r':
      top_ = arg(0, 1) - 1;
      bottom_ = arg(1, rows_) - 1;
      // Setting the region also sends the cursor home, so the sender has to place it again.
      row_ = col_ = 0;
      break;
    case 'S':
      scrollUp(top_, bottom_, arg(0, 1));
      break;
    case 'T':
      scrollDown(top_, bottom_, arg(0, 1));
      break;
    case 'M':
      // Deleting lines is a scroll of the part of the region from the cursor row down. Outside the
      // region no row moves.
      if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, arg(0, 1));
      col_ = 0;
      break;
    case 'L':
      if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, arg(0, 1));
      col_ = 0;
      break;
    case '@': {
      int n = std::min(arg(0, 1), cols_ - col_);
      auto row = cells_.begin() + row_ * cols_;
      // Source and destination overlap with the destination to the right, so the copy has to run
      // backwards. With 80 columns, col_ 2 and n 1, columns 2 to 78 move to 3 to 79.
      std::copy_backward(row + col_, row + cols_ - n, row + cols_);
      std::fill(row + col_, row + col_ + n, blank());
      break;
    }
    case 'P': {
      int n = std::min(arg(0, 1), cols_ - col_);
      auto row = cells_.begin() + row_ * cols_;
      std::copy(row + col_ + n, row + cols_, row + col_);
      std::fill(row + cols_ - n, row + cols_, blank());
      break;
    }
    default:
      errors_.push_back("CSI " + std::string(params) + final);
  }
}

void MiniTerminal::feed(std::string_view bytes) {
  pending_.append(bytes);
  size_t i = 0;
  while (i < pending_.size()) {
    auto c = static_cast<unsigned char>(pending_[i]);
    if (c == 0x1B) {
      // A sequence cut off at the end of the input stays in pending_ until a later call completes
      // it.
      if (i + 1 >= pending_.size()) break;
      if (pending_[i + 1] != '[') {
        errors_.push_back("ESC " + std::string(1, pending_[i + 1]));
        i += 2;
        continue;
      }
      size_t j = i + 2;
      while (j < pending_.size() && pending_[j] >= 0x30 && pending_[j] <= 0x3F) ++j;
      if (j >= pending_.size()) break;
      std::string_view params(pending_.data() + i + 2, j - i - 2);
      if (!params.empty() && params[0] == '?') {
        // Modes: only those the console sets.
        if (params != "?7" && params != "?25" && params != "?2004")
          errors_.push_back("mode " + std::string(params));
      } else {
        csi(params, pending_[j]);
      }
      i = j + 1;
    } else if (c == '\r') {
      col_ = 0;
      ++i;
    } else if (c == '\n') {
      // Only the bottom row of the region scrolls; below the region the cursor moves down until
      // the last row and then stays.
      if (row_ == bottom_)
        scrollUp(top_, bottom_, 1);
      else if (row_ < rows_ - 1)
        ++row_;
      ++i;
    } else if (c == '\b') {
      if (col_ > 0) --col_;
      ++i;
    } else if (c == '\a') {
      ++i;
    } else if (c < 0x20 || c == 0x7F) {
      errors_.push_back("control byte " + std::to_string(c));
      ++i;
    } else {
      int n = utf8SequenceLength(c);
      if (n == 0) {
        errors_.push_back("bad UTF-8");
        ++i;
        continue;
      }
      if (i + n > pending_.size()) break;
      int32_t cp = decodeUtf8(std::string_view(pending_.data() + i, n));
      if (cp < 0)
        errors_.push_back("bad UTF-8");
      else
        put(static_cast<char32_t>(cp));
      i += n;
    }
  }
  // Drops what was carried out and keeps the unfinished tail.
  pending_.erase(0, i);
}

}  // namespace kavrin::platform::test
