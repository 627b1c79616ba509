// A small terminal for tests: it carries out the ECMA-48/xterm sequences the
// screen renderer sends (cursor moves, SGR, erase, scroll region, scrolling,
// line and character insert and delete) on a grid, and reports any other sequence, so that
// a test can check what a real terminal would show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavrin::platform::test {

// A colour as the terminal holds it: -1 default, 0..15 ANSI, or 0x1000000|RGB.
using TermColour = int;

struct TermCell {
  char32_t ch = U' ';
  TermColour fg = -1, bg = -1;
  bool bold = false, reverse = false;
};

class MiniTerminal {
 public:
  MiniTerminal(int cols, int rows, bool backColourErase);

  // Carries out the bytes; sequences it does not know are collected in errors().
  void feed(std::string_view bytes);

  const TermCell& at(int col, int row) const { return cells_[row * cols_ + col]; }
  int cursorCol() const { return col_; }
  int cursorRow() const { return row_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  void put(char32_t ch);
  void csi(std::string_view params, char final);
  void sgr(const std::vector<int>& p);
  void scrollUp(int top, int bottom, int n);
  void scrollDown(int top, int bottom, int n);
  TermCell blank() const;

  int cols_, rows_;
  bool bce_;
  std::vector<TermCell> cells_;
  int col_ = 0, row_ = 0;
  int top_ = 0, bottom_;
  TermCell pen_;
  std::string pending_;  // an unfinished sequence or UTF-8 character
  std::vector<std::string> errors_;
};

}  // namespace kavrin::platform::test
