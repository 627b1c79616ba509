#include "engine/commands/undo_commands.h"

#include "engine/screen/message_line.h"
#include "engine/screen/window.h"
#include "engine/text/change_history.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// Takes a step back or makes it again with `step`; the cursor then goes to
// where the change was, as any jump goes, and the whole window is drawn anew.
template <class Step>
void changeStep(Workspace& w, Step step, const char* nothingLeft) {
  TextPos at;
  if (!w.history || !step(*w.history, at)) {
    showMessageAndWait(w, {nothingLeft});
    return;
  }
  gotoTextPos(w, at);
  markAllRows(w);
}

}  // namespace

void Undo(Workspace& w) {
  changeStep(
      w, [&w](ChangeHistory& h, TextPos& at) { return h.undo(w, at); }, "Nothing to undo");
}

void Redo(Workspace& w) {
  changeStep(
      w, [&w](ChangeHistory& h, TextPos& at) { return h.redo(w, at); }, "Nothing to redo");
}

}  // namespace kavrin::engine
