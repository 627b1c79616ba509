#include "engine/commands/error_list.h"

#include <algorithm>

#include "engine/loop/entries.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/message_line.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// One 6-byte record of the caller's list, read and written in place
// (little-endian, whatever the host's byte order).
class ErrorRecord {
 public:
  static constexpr int kSize = 6;
  explicit ErrorRecord(uint8_t* bytes) : b_(bytes) {}
  bool isEntry() const { return b_[0] == 1; }
  uint16_t textOffset() const { return static_cast<uint16_t>(b_[1] | (b_[2] << 8)); }
  void setTextOffset(uint16_t v) {
    b_[1] = static_cast<uint8_t>(v);
    b_[2] = static_cast<uint8_t>(v >> 8);
  }
  uint16_t errorNumber() const { return static_cast<uint16_t>(b_[3] | (b_[4] << 8)); }
  ErrorRecord next() const { return ErrorRecord(b_ + kSize); }

 private:
  uint8_t* b_;
};

[[noreturn]] void noError(Workspace& w) {
  openMessageLine(w);
  printMessageText(w, "*** No Errors Found");
  waitEsc(w);
  abandonCommand();
}

void showError(Workspace& w, ErrorRecord r) {
  int target = std::min<int>(w.textStart() + r.textOffset(), w.textEnd() - 1);
  gotoTextPos(w, static_cast<TextPos>(target));
  openMessageLine(w);
  printMessageText(w, "Error ");
  writeNumber(w, r.errorNumber(), 0);
  writeText(w, ": ");
  const char* text = w.params.errorTextSource ? w.params.errorTextSource(r.errorNumber()) : nullptr;
  writeZText(w, text ? text : "");
  w.lineFlags |= lineflag::kHoldMessage;
}

// The common start: the line stored, the cursor as an offset from the text
// start (a cursor beyond its line's end counts as on the line's CR).
int cursorOffsetForErrors(Workspace& w) {
  storeLine(w);
  return cursorTextPos(w) - w.textStart();
}

}  // namespace

void PrevError(Workspace& w) {
  int c = cursorOffsetForErrors(w);
  if (!w.params.errorList) noError(w);
  ErrorRecord r(w.params.errorList);
  if (!r.isEntry() || r.textOffset() >= c) noError(w);
  ErrorRecord last = r;
  for (; r.isEntry() && r.textOffset() < c; r = r.next()) last = r;
  showError(w, last);
}

void NextError(Workspace& w) {
  int c = cursorOffsetForErrors(w);
  if (!w.params.errorList) noError(w);
  ErrorRecord r(w.params.errorList);
  if (!r.isEntry()) noError(w);
  if (c == 0 && r.textOffset() == 0) {
    showError(w, r);
    return;
  }
  for (; r.isEntry(); r = r.next()) {
    if (r.textOffset() > c) {
      showError(w, r);
      return;
    }
  }
  noError(w);
}

void errorListUpkeep(Workspace& w, TextPos P, int d) {
  if (!w.params.errorList) return;
  int p = P - w.textStart();
  for (ErrorRecord r(w.params.errorList); r.isEntry(); r = r.next()) {
    int offset = r.textOffset();
    if (offset <= p) continue;
    // A place inside a removed stretch is held at the removal point, so the
    // list stays in order and no place moves into the text before the cut.
    offset = std::clamp(offset + d, p, 0xFFFF);
    r.setTextOffset(static_cast<uint16_t>(offset));
  }
}

}  // namespace kavrin::engine
