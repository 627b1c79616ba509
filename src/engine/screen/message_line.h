// The message line: row 0 of the edit window, borrowed from the status row for
// messages, questions and prompts. Everything written on that row other than
// the status itself and a prompt's answer is written here.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "engine/base/workspace.h"
#include "engine/screen/redraw.h"

namespace kavrin::engine {

// One piece of a message: a fixed text, a number in decimal, or a name, shown
// as writeZTextUpper shows it. A fixed text converts to a part by itself.
class MessagePart {
 public:
  enum class Kind : uint8_t { kText, kNumber, kName };

  MessagePart(const char* text) : kind_(Kind::kText), text_(text) {}  // implicit: a text is a part
  static MessagePart number(uint16_t n) { return MessagePart(Kind::kNumber, nullptr, n); }
  static MessagePart name(const char* name) { return MessagePart(Kind::kName, name, 0); }

  Kind kind() const { return kind_; }
  const char* text() const { return text_; }
  uint16_t value() const { return value_; }

 private:
  MessagePart(Kind kind, const char* text, uint16_t value)
      : kind_(kind), text_(text), value_(value) {}

  Kind kind_;
  const char* text_;
  uint16_t value_ = 0;
};

// A message as the parts it is written from, in order. Parts are written one
// after the other in one attribute; a message longer than the rest of the row
// goes on onto the first text row, as any text written there does.
using Message = std::initializer_list<MessagePart>;

// Completes the pending window redraw, then clearMessageLine.
void openMessageLine(Workspace& w);
// Invalidates the status row and blanks row 0; leaves statusAttr selected and
// the cursor at column 0 of row 0.
void clearMessageLine(Workspace& w);

// Messages, labels and questions are shown also while a command moves the
// cursor invisibly (screen output off); the window is then left for the
// redraw after the move.

// The line taken (opened, or only cleared when the command already holds it),
// then the message in messageAttr, then waitEsc. The message stays until the
// next status update.
void showMessageAndWait(Workspace& w, Message message, bool openFirst = true);
// The line taken, then the message in messageAttr, held there until a key is
// available (lineflag::kHoldMessage).
void holdMessage(Workspace& w, Message message, bool openFirst = true);
// The line taken, then the text in statusAttr: the name of a prompt or a
// question, or a notice that stays while the command works ("Printing").
void showLabel(Workspace& w, Message label, bool openFirst = true);
// The end of a prompt's name, ": " in statusAttr; the answer starts behind it.
void writePromptEnd(Workspace& w);
// Takes back the last `cells` cells written before the cursor: each blanked
// in statusAttr, the cursor left on the first of them.
void eraseBack(Workspace& w, int cells);

// Writes a NUL-terminated text at the cursor in the current attribute.
void writeText(Workspace& w, const char* text);
// Bytes with bit 7 set are shown highlighted (normalAttr) without that bit,
// the others in statusAttr.
void writeHighlighted(Workspace& w, const char* text);
void writeZText(Workspace& w, const char* text);
// A name: each UTF-8 character that the PC's upper half shows as that glyph,
// every other byte as its own glyph (a control byte is shown, never acted
// on), with a-z raised to capitals.
void writeZTextUpper(Workspace& w, const char* text);
// Decimal text of v into numberText, right-aligned in a field of width places.
// numberText holds seven places: wider fields are cut to 7, larger values
// show as 9999999.
void numberToText(Workspace& w, uint32_t v, int width);
void writeNumber(Workspace& w, uint16_t v, int width);
// Writes " (Y/N)? " and reads keyboard keys (not the queue) until Y or N in
// either case, echoed as a capital; true for Y. Extended keys are skipped whole.
bool askYesNo(Workspace& w);
// Writes ". Press <ESC>" and reads keyboard keys until Esc; extended keys
// are skipped whole.
void waitEsc(Workspace& w);

}  // namespace kavrin::engine
