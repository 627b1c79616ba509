#include "engine/screen/message_line.h"

#include <cstring>
#include <string_view>

#include "engine/screen/console_primitives.h"
#include "engine/screen/window.h"
#include "platform/cp437.h"

namespace kavrin::engine {

namespace {

constexpr int kMaxDigits = 7;
constexpr uint32_t kMaxNumber = 9'999'999;

// The next key of the keyboard as one unit: the scan code behind an extended
// key's leading 0 is taken along, so that it can never pass for a letter or
// for Esc. Gives 0 for an extended key.
uint8_t readWholeKey(Workspace& w) {
  uint8_t k = readKey(w);
  if (k == 0) readKey(w);
  return k;
}

// Screen output on for as long as a message is shown, put back as it was
// after. A message must reach the message row also while a command moves the
// cursor invisibly (the space-filling Tab), or it would be written over the
// text wherever the hardware cursor stands, the row never cleared.
class MessageOutput {
 public:
  explicit MessageOutput(Workspace& w) : w_(w), saved_(w.screenOutput) { w.screenOutput = true; }
  ~MessageOutput() { w_.screenOutput = saved_; }
  MessageOutput(const MessageOutput&) = delete;
  MessageOutput& operator=(const MessageOutput&) = delete;

  // The line taken: opened for a command's first message, only cleared when
  // the command already holds it. While the command moves invisibly, its
  // state is not one to draw the window from: the window waits for the
  // redraw after the move.
  void takeLine(bool openFirst) {
    if (openFirst && saved_) {
      openMessageLine(w_);
    } else {
      clearMessageLine(w_);
    }
  }

 private:
  Workspace& w_;
  bool saved_;
};

// Writes the message's parts at the cursor in the current attribute.
void writeMessage(Workspace& w, Message message) {
  for (const MessagePart& part : message) {
    switch (part.kind()) {
      case MessagePart::Kind::kText:
        writeText(w, part.text());
        break;
      case MessagePart::Kind::kNumber:
        writeNumber(w, part.value(), 0);
        break;
      case MessagePart::Kind::kName:
        writeZTextUpper(w, part.text());
        break;
    }
  }
}

}  // namespace

void openMessageLine(Workspace& w) {
  refreshWindowAll(w);
  clearMessageLine(w);
}

void clearMessageLine(Workspace& w) {
  w.statusValid = false;
  placeCursor(w, 0, 0);
  selectAttr(w, kNormal);
  blankRow(w);
  placeCursor(w, 0, 0);
  selectAttr(w, kStatus);
}

void writeText(Workspace& w, const char* text) {
  while (*text) writeChar(w, static_cast<uint8_t>(*text++));
}

void writeHighlighted(Workspace& w, const char* text) {
  for (; *text; ++text) {
    uint8_t c = static_cast<uint8_t>(*text);
    if (c < 0x80) {
      selectAttr(w, kStatus);
      writeChar(w, c);
    } else {
      selectAttr(w, kNormal);
      c &= 0x7F;
      if (c) writeChar(w, c);
    }
  }
}

void writeZText(Workspace& w, const char* text) {
  writeText(w, text);
}

void writeZTextUpper(Workspace& w, const char* text) {
  const std::string_view name(text);
  for (size_t at = 0; at < name.size();)
    writeGlyph(w, upper(platform::shownByte(w.charMap, name, at)));
}

void numberToText(Workspace& w, uint32_t v, int width) {
  // numberText holds seven digits and the NUL: wider fields are cut to seven
  // places and larger values show as the largest seven-digit number.
  if (width > kMaxDigits) width = kMaxDigits;
  if (v > kMaxNumber) v = kMaxNumber;
  char* out = w.numberText;
  int n = 0;
  for (uint32_t place = 1'000'000; place > 0; place /= 10) {
    int digit = static_cast<int>(v / place);
    v %= place;
    if (digit == 0 && n == 0) continue;
    out[n++] = static_cast<char>('0' + digit);
  }
  if (n == 0) out[n++] = '0';
  out[n] = '\0';
  if (width > n) {
    std::memmove(out + (width - n), out, static_cast<size_t>(n) + 1);
    std::memset(out, ' ', static_cast<size_t>(width - n));
  }
}

void writeNumber(Workspace& w, uint16_t v, int width) {
  numberToText(w, v, width);
  writeZText(w, w.numberText);
}

bool askYesNo(Workspace& w) {
  writeText(w, " (Y/N)? ");
  for (;;) {
    uint8_t k = upper(readWholeKey(w));
    if (k == 'Y' || k == 'N') {
      writeChar(w, k);
      return k == 'Y';
    }
  }
}

void waitEsc(Workspace& w) {
  writeText(w, ". Press <ESC>");
  while (readWholeKey(w) != kEsc) {
  }
}

void showMessageAndWait(Workspace& w, Message message, bool openFirst) {
  MessageOutput output(w);
  output.takeLine(openFirst);
  selectAttr(w, kMessage);
  writeMessage(w, message);
  waitEsc(w);
}

void showMessageAndWait(Workspace& w, const char* text, bool openFirst) {
  showMessageAndWait(w, Message{text}, openFirst);  // the parts overload, by name
}

void failCommand(Workspace& w, const char* text, bool openFirst) {
  showMessageAndWait(w, text, openFirst);
  abandonCommand();
}

void holdMessage(Workspace& w, Message message, bool openFirst) {
  MessageOutput output(w);
  output.takeLine(openFirst);
  selectAttr(w, kMessage);
  writeMessage(w, message);
  w.lineFlags |= lineflag::kHoldMessage;
}

void holdMessage(Workspace& w, const char* text, uint16_t number, const char* tail) {
  holdMessage(w, {text, MessagePart::number(number), tail}, false);
}

void showLabel(Workspace& w, Message label, bool openFirst) {
  MessageOutput output(w);
  output.takeLine(openFirst);
  selectAttr(w, kStatus);
  writeMessage(w, label);
}

void writePromptEnd(Workspace& w) {
  selectAttr(w, kStatus);
  writeText(w, ": ");
}

void eraseBack(Workspace& w, int cells) {
  if (cells <= 0) return;
  selectAttr(w, kStatus);
  for (; cells > 0; --cells) writeText(w, "\b \b");
}

}  // namespace kavrin::engine
