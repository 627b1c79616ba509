#include "engine/commands/block_ops.h"

#include <algorithm>
#include <cstring>

#include "engine/commands/edit_commands.h"
#include "engine/screen/window.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// The block's marks lie within the text (a caller can hand in any marks; a
// block reaching past the final CR is never used).
bool marksInText(Workspace& w) {
  return w.blockBegin() >= w.textStart() && w.blockEnd() < w.textEnd() &&
         w.blockBegin() < w.textEnd();
}

// Keeps the window's first line on a line start after text moved under it.
void keepTopLineOnLineStart(Workspace& w) {
  w.topLine = lineStartOf(w, clampToText(w, w.topLine));
}

// Opens n bytes at P and copies the block into them; the block's old text is
// found through the marks, which the opening has moved when the block lies
// after P.
void insertBlockCopy(Workspace& w, TextPos P, int n) {
  resizeText(w, P, n);
  std::memmove(&w.at(P), &w.at(w.blockBegin()), static_cast<size_t>(n));
}

void finishRedraw(Workspace& w) {
  drawCursorRow(w);
  markAllRows(w);
}

}  // namespace

bool prepareBlockTarget(Workspace& w) {
  storeLineTo(w, std::max<LineCol>(lastNonBlank(w) + 1, w.cursorPtr));
  TextPos P = linePosToTextPos(w, w.cursorPtr);
  w.blockInsertPos = P;
  TextPos B = w.blockBegin(), E = w.blockEnd();
  w.blockLenNeg = static_cast<uint16_t>(B - E);
  if (B < P && P < E) return false;
  return B < E && marksInText(w);
}

void CopyBlock(Workspace& w) {
  if (!w.blockShown() || splitsCharacter(w)) return;
  if (!prepareBlockTarget(w)) return;
  setModified(w);
  TextPos P = w.blockInsertPos;
  int n = static_cast<uint16_t>(-w.blockLenNeg);
  insertBlockCopy(w, P, n);
  w.blockBegin() = P;
  w.blockEnd() = P + n;
  // The cursor stays on the copy's first character: its column, unless the
  // copy made the line over-long and loading it puts that character in the
  // remainder.
  gotoTextPos(w, P);
  finishRedraw(w);
}

void MoveBlock(Workspace& w) {
  if (!w.blockShown() || splitsCharacter(w)) return;
  if (!prepareBlockTarget(w)) return;
  setModified(w);
  TextPos P = w.blockInsertPos;
  int n = static_cast<uint16_t>(-w.blockLenNeg);
  // A window whose first line lies inside the block follows the kept
  // positions: the removal below holds it at the old block's place, where
  // the text behind the block now stands, and it is then taken back to the
  // start of its line. Nothing moves it before the room is had, so a move
  // refused or out of space leaves the window alone.
  insertBlockCopy(w, P, n);
  TextPos oldText = w.blockBegin();
  w.blockBegin() = P;
  w.blockEnd() = P + n;
  resizeText(w, oldText, -n);
  // The removal moved the marks back with the copy when it lay behind the
  // old text; when the copy was made at the block's own begin the removal
  // pulled the end onto the begin. Either way the block is n bytes long.
  w.blockEnd() = w.blockBegin() + n;
  keepTopLineOnLineStart(w);
  gotoTextPos(w, w.blockBegin());
  finishRedraw(w);
}

void DeleteBlock(Workspace& w) {
  storeLine(w);
  if (!w.blockShown()) return;
  // A block whose end lies before its begin is no block: nothing changes.
  if (w.blockEnd() < w.blockBegin() || !marksInText(w)) return;
  setModified(w);
  // The cursor goes to the line in which the block begins, in its column.
  // That line start lies at or before the removed stretch, so the removal
  // leaves it on the start of the joined line.
  w.lineStart = lineStartOf(w, w.blockBegin());
  int n = w.blockEnd() - w.blockBegin();
  trackLine(w);
  resizeText(w, w.blockBegin(), -n);
  keepTopLineOnLineStart(w);
  w.blockBegin() = w.blockEnd() = w.lineStart;
  ensureLineLoaded(w);
  finishRedraw(w);
}

}  // namespace kavrin::engine
