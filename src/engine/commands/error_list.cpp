#include "engine/commands/error_list.h"

#include <algorithm>

#include "engine/base/error_record.h"
#include "engine/screen/message_line.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// Callers rely on this not returning: the code after each call assumes a usable entry.
[[noreturn]] void noError(Workspace& w) {
  failCommand(w, "*** No Errors Found");
}

void showError(Workspace& w, ErrorRecord r) {
  w.errorShownAtStart = r.textOffset() == 0;
  const int target = std::min(w.textStart().value() + r.textOffset(), w.textEnd().value() - 1);
  gotoTextPos(w, TextPos(target));
  const char* text = w.params.errorTextSource ? w.params.errorTextSource(r.errorNumber()) : nullptr;
  holdMessage(w, {"Error ", MessagePart::number(r.errorNumber()), ": ", text ? text : ""});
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
  // Relies on ascending offsets: with 5, 20, 40 and the cursor at 20, the walk stops at 20 and
  // leaves 5 in last.
  for (; r.isEntry() && r.textOffset() < c; r = r.next()) last = r;
  showError(w, last);
}

void NextError(Workspace& w) {
  int c = cursorOffsetForErrors(w);
  if (!w.params.errorList) noError(w);
  ErrorRecord r(w.params.errorList);
  if (!r.isEntry()) noError(w);
  // At the text's first byte a first record there is shown, unless it is
  // the one just shown: then the step goes on, as from any other place.
  if (c == 0 && r.textOffset() == 0 && !w.errorShownAtStart) {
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

}  // namespace kavrin::engine
