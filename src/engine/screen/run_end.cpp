#include "engine/screen/run_end.h"

#include <algorithm>

#include "engine/screen/console_primitives.h"
#include "engine/screen/status_row.h"
#include "engine/screen/window.h"
#include "engine/text/change_history.h"
#include "engine/text/line_buffer.h"
#include "platform/end_mark.h"

namespace kavrin::engine {

void leave(Workspace& w, int16_t exitCode) {
  // An exit key may end the run inside a prompt, which draws nothing.
  w.screenOutput = true;
  refreshWindowAll(w);
  updateStatus(w);
  storeLine(w);
  if (w.history) w.history->closeStep(w);
  restoreOutputWindow(w);
  setCursor(w, 0, w.outBottom - w.outTop);
  selectAttr(w, kNormal);
  --w.textEnd();
  w.at(w.textEnd()) = platform::kEndMark;
  // The cursor's offset, stopping at the end of its line's content so that a
  // later run comes back to the same line.
  LineCol upTo = std::min<LineCol>(w.cursorPtr, lastNonBlank(w) + 1);
  w.params.cursorOffset = static_cast<uint16_t>(w.lineStart - w.textStart() + bytesBefore(w, upTo));
  throw LeaveRun{exitCode};
}

}  // namespace kavrin::engine
