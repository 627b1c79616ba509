/*
 * Enters one byte at the cursor in the LineBuffer, then has reflowLine rebuild the TAB filler and
 * redraw; the other commands have empty bodies.
 */
#include "engine/text/edit_commands.h"

#include "engine/display/console_primitives.h"
#include "engine/display/window.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

void enterCharacter(Workspace& w, uint8_t c) {
  setModified(w);
  if (w.cursorPtr >= kLineUsable) {
    beep(w);
    return;
  }
  if (w.insertMode()) openLinePos(w, w.cursorPtr);
  w.lineBuffer[w.cursorPtr] = c;
  // Must run before the cursor advances: when it drops NULs ahead of the cursor, it resets
  // cursorPtr to the byte just entered.
  reflowLine(w);
  ++w.cursorPtr;
  trackColumn(w, w.cursorPtr);
}

// Not built yet: these commands do nothing until their module lands.
void LiteralChar(Workspace&) {}
void NewLine(Workspace&) {}
void InsertLine(Workspace&) {}
void DeleteLine(Workspace&) {}
void DeleteToLineEnd(Workspace&) {}
void DeleteWord(Workspace&) {}
void DeleteChar(Workspace&) {}
void DeleteCharLeft(Workspace&) {}
void Tab(Workspace&) {}
void RestoreLine(Workspace&) {}
void ToggleInsert(Workspace&) {}
void ToggleAutoIndent(Workspace&) {}
void ToggleTabMode(Workspace&) {}

}  // namespace kavrin::engine
