/*
 * Steps the cursor by one column within the LineBuffer, giving each new column to trackColumn; the
 * other commands have empty bodies.
 */
#include "engine/text/cursor_commands.h"

#include "engine/display/window.h"

namespace kavrin::engine {

void CharLeft(Workspace& w) {
  // With a TAB in column 2 and the cursor in column 8, q starts at 7 and ends at 2.
  LineCol q = w.cursorPtr - 1;
  if (q < 0) return;
  while (q > 0 && w.lineBuffer[q] == 0) --q;  // over filler onto its TAB
  w.cursorPtr = q;
  trackColumn(w, q);
}

void CharRight(Workspace& w) {
  LineCol q = w.cursorPtr + 1;
  // Column kLineUsable can still be reached, though enterCharacter refuses to write there.
  if (q > kLineUsable) return;
  w.cursorPtr = q;
  trackColumn(w, q);
}

// Not built yet: these commands do nothing until their module lands.
void stepToLine(Workspace&, TextPos) {}
void WordLeft(Workspace&) {}
void WordRight(Workspace&) {}
void LineUp(Workspace&) {}
void LineDown(Workspace&) {}
void ScrollUp(Workspace&) {}
void ScrollDown(Workspace&) {}
void PageUp(Workspace&) {}
void PageDown(Workspace&) {}
void LineStart(Workspace&) {}
void LineEnd(Workspace&) {}
void WindowTop(Workspace&) {}
void WindowBottom(Workspace&) {}
void FileStart(Workspace&) {}
void FileEnd(Workspace&) {}
void GotoPrevPos(Workspace&) {}
void MarkWord(Workspace&) {}

}  // namespace kavrin::engine
