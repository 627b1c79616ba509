#include "platform/text_console.h"

#include <algorithm>
#include <string>

#include "platform/char_map.h"
#include "platform/cp437.h"

namespace kavrin::platform {

TextConsole::~TextConsole() {
  if (widest_ > 0) console_.setResizeHandler({});
}

void TextConsole::followDisplay(int widest) {
  widest_ = widest;
  console_.setResizeHandler([this](int cols, int rows) { displayResized(cols, rows); });
  const int cols = console_.displayCols(), rows = console_.displayRows();
  PcScreen& s = console_.screen();
  if (cols >= PcScreen::kSmallestCols && rows >= PcScreen::kSmallestRows)
    s.setSize(std::min(cols, widest_), rows, 0);
}

void TextConsole::displayResized(int cols, int rows) {
  if (plainLines_) {
    // The terminal's own screen: it lays the lines out itself.
    if (listener_) listener_();
    return;
  }
  if (cols < PcScreen::kSmallestCols || rows < PcScreen::kSmallestRows) return;
  PcScreen& s = console_.screen();
  cols = std::min({cols, widest_, PcScreen::kMaxCols});
  rows = std::min(rows, PcScreen::kMaxRows);
  if (cols == s.cols() && rows == s.rows()) return;
  // Under a foot row the screen is laid out from its top, and redrawn by the
  // listener; as a scrolling console it keeps the row being written.
  s.setSize(cols, rows, foot_.empty() ? std::max(0, s.cursorRow() - (rows - 1)) : 0);
  paintFoot();
  if (listener_) listener_();
}

void TextConsole::setFoot(std::string_view text, uint8_t attr) {
  foot_ = text;
  footAttr_ = attr;
  paintFoot();
}

void TextConsole::paintFoot() {
  if (foot_.empty() || plainLines_) return;
  PcScreen& s = console_.screen();
  const int col = s.cursorCol(), row = s.cursorRow();
  const int last = s.rows() - 1;
  for (int c = 0; c < s.cols(); ++c) {
    const bool text = c < s.cols() - 1 && c < static_cast<int>(foot_.size());
    s.at(c, last) =
        Cell{text ? static_cast<uint8_t>(foot_[static_cast<size_t>(c)]) : uint8_t(' '), footAttr_};
  }
  // The cursor stays where the one writing stands (touched so that the
  // screen counts as changed).
  s.setCursor(col, row);
}

int TextConsole::rows() const {
  return console_.screen().rows();
}

int TextConsole::cols() const {
  return console_.screen().cols();
}

void TextConsole::leaveScreen() {
  if (!plainLines_ && console_.leaveFullScreen()) {
    plainLines_ = true;
    plainCol_ = 0;
  }
}

void TextConsole::placeCursor(int col, int row) {
  // Plain lines run on below the terminal's earlier output: nothing to place.
  if (plainLines_) return;
  PcScreen& s = console_.screen();
  s.setCursor(std::clamp(col, 1, s.cols()) - 1, std::clamp(row, 1, s.rows()) - 1);
}

int TextConsole::cursorCol() const {
  if (plainLines_) return plainCol_ + 1;
  return console_.screen().cursorCol() + 1;
}

int TextConsole::cursorRow() const {
  // Plain lines are always written on the terminal's last line in use.
  if (plainLines_) return console_.screen().rows();
  return console_.screen().cursorRow() + 1;
}

void TextConsole::clearToEndOfLine() {
  if (plainLines_) return;
  PcScreen& s = console_.screen();
  const int row = s.cursorRow();
  for (int c = s.cursorCol(); c < s.cols(); ++c) s.at(c, row) = Cell{' ', attr_};
  // Touch the cursor so the screen counts as changed for the backend.
  s.setCursor(s.cursorCol(), row);
}

void TextConsole::advanceRow() {
  PcScreen& s = console_.screen();
  if (s.cursorRow() == s.rows() - 1) {
    s.scrollUp(0, 0, s.cols() - 1, s.rows() - 1, attr_);
    s.setCursor(0, s.rows() - 1);
  } else {
    s.setCursor(0, s.cursorRow() + 1);
  }
}

void TextConsole::writeChar(uint8_t ch) {
  if (ch == 7) {
    console_.bell();
    return;
  }
  writeGlyph(ch);
}

void TextConsole::writeGlyph(uint8_t ch) {
  if (plainLines_) {
    std::string glyph;
    appendUtf8(glyph, cp437ToUnicode(ch));
    console_.writeLineText(glyph);
    ++plainCol_;
    return;
  }
  PcScreen& s = console_.screen();
  s.writeCharAttr(ch, attr_);
  if (s.cursorCol() == s.cols() - 1)
    advanceRow();
  else
    s.setCursor(s.cursorCol() + 1, s.cursorRow());
}

void TextConsole::write(std::string_view text) {
  if (plainLines_) {
    // One write for the whole text, a BEL in it shown as its glyph.
    std::string out;
    for (char c : text) {
      appendUtf8(out, cp437ToUnicode(static_cast<uint8_t>(c)));
      ++plainCol_;
    }
    console_.writeLineText(out);
    return;
  }
  for (char c : text) writeGlyph(static_cast<uint8_t>(c));
}

void TextConsole::writeName(std::string_view text) {
  if (plainLines_) {
    const std::string shown = printableText(text);
    for (size_t at = 0; at < text.size();) {
      shownPcByte(text, at);
      ++plainCol_;
    }
    console_.writeLineText(shown);
    return;
  }
  for (size_t at = 0; at < text.size();)
    writeGlyph(shownByte(console_.screen().charMap(), text, at));
}

void TextConsole::lineEnd() {
  if (plainLines_) {
    console_.writeLineText("\r\n");
    plainCol_ = 0;
    return;
  }
  advanceRow();
}

uint8_t TextConsole::readKey() {
  if (hasPendingScan_) {
    hasPendingScan_ = false;
    return pendingScan_;
  }
  const Keystroke k = console_.readKeystroke();
  if (k.ascii == 0 && k.scan == 0) return 3;  // Ctrl-Break reads as ^C
  if (k.ascii == 0) {
    pendingScan_ = k.scan;
    hasPendingScan_ = true;
  }
  return k.ascii;
}

bool TextConsole::keyPressed() {
  return hasPendingScan_ || console_.keystrokeWaiting();
}

}  // namespace kavrin::platform
