// The front end's console: an ordinary scrolling text output with a current
// attribute over the PC screen, and a keyboard read one character at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/pc_console.h"

namespace kavrin::platform {

// Writes text at the cursor of the PC screen in a current attribute, the way a
// teletype-style console does: the cursor advances after each character, a
// line end goes to column 1 of the next row and scrolls the whole screen up on
// the bottom row, writing past column 80 continues on the next row. Bytes are
// stored as they are (18h..1Bh are the arrow glyphs of the character set), so
// a text, a file name say, shows every byte as its glyph; only writeChar(7)
// is taken as a control: it sounds the bell.
//
// Once the console has given the terminal its own screen back (leaveScreen),
// the text goes there instead, as plain lines below what the terminal showed
// before the program started: the glyphs as UTF-8, line ends as line ends,
// nothing placed or cleared, no attributes.
//
// Keys are read as characters without echo: a keystroke without a character
// code gives 0, and its scan code at the next read.
class TextConsole {
 public:
  // The attribute that a terminal's screen starts in: light grey on black.
  static constexpr uint8_t kNormalAttr = 0x07;

  explicit TextConsole(PcConsole& console) : console_(console) {}
  ~TextConsole();
  TextConsole(const TextConsole&) = delete;
  TextConsole& operator=(const TextConsole&) = delete;

  PcConsole& console() { return console_; }

  // From now on the screen has the display's size, at most `widest` columns
  // wide: now, and after every resize of at least the smallest size
  // (PcScreen::kSmallestCols x kSmallestRows; a smaller display keeps the
  // screen as it was and shows a notice). While a foot row is set, the
  // screen keeps its top rows (whoever draws it draws it again); without
  // one it is a scrolling console and the cursor's row stays on the screen,
  // the rows above it moving up when the screen loses rows. After a
  // resize the foot row is painted again and the resize listener runs; while
  // the text goes out as plain lines only the listener runs.
  void followDisplay(int widest);
  // What the resize listener does: the editor's window following the screen,
  // a question asked again. An empty function for none.
  void setResizeListener(std::function<void()> listener) { listener_ = std::move(listener); }
  // The text of the screen's last row (the help line) in an attribute:
  // painted now and after every resize, cut at the screen's width so that
  // its last cell stays unwritten. An empty text stops the repainting.
  void setFoot(std::string_view text, uint8_t attr);
  void clearFoot() { foot_.clear(); }

  // The screen's rows and columns (the last row is the foot row).
  int rows() const;
  int cols() const;

  // Places the cursor; column 1..cols() and row 1..rows().
  void placeCursor(int col, int row);
  int cursorCol() const;  // 1-based
  int cursorRow() const;  // 1-based

  void setAttr(uint8_t attr) { attr_ = attr; }
  uint8_t attr() const { return attr_; }
  void selectNormal() { attr_ = kNormalAttr; }
  // The current attribute with its intensity bit set.
  void selectHigh() { attr_ = static_cast<uint8_t>(attr_ | 0x08); }

  // Blanks the row from the cursor to its last column in the current
  // attribute; the cursor stays.
  void clearToEndOfLine();
  // Shows every byte of the text as its glyph, 7 included.
  void write(std::string_view text);
  // One byte; 7 sounds the bell instead.
  void writeChar(uint8_t ch);
  // Writes a text of this platform, a file name say: each UTF-8 character
  // as itself (through the screen's character map), every other byte as
  // its glyph.
  void writeName(std::string_view text);
  void lineEnd();
  void writeLine(std::string_view text) {
    write(text);
    lineEnd();
  }

  // Has the console give the terminal its own screen back, if the PC screen
  // was drawn on a second one, and writes plain lines from then on. Does
  // nothing after the first time or where there is no second screen.
  void leaveScreen();
  // True once the text goes out as plain lines.
  bool writesPlainLines() const { return plainLines_; }

  // Waits for a key and gives its character (0 first for a key without one).
  uint8_t readKey();
  // True when readKey would not wait.
  bool keyPressed();

 private:
  void advanceRow();
  void writeGlyph(uint8_t ch);
  void paintFoot();
  void displayResized(int cols, int rows);

  PcConsole& console_;
  int widest_ = 0;  // with followDisplay: the screen's widest width
  std::function<void()> listener_;
  std::string foot_;
  uint8_t footAttr_ = kNormalAttr;
  uint8_t attr_ = kNormalAttr;
  bool plainLines_ = false;
  int plainCol_ = 0;  // with plainLines_: characters since the last line end
  // The scan code still to be given after an extended key's 0; 0 when none.
  uint8_t pendingScan_ = 0;
  bool hasPendingScan_ = false;
};

}  // namespace kavrin::platform
