#include "engine/commands/block_marks.h"

#include "engine/commands/edit_commands.h"
#include "engine/screen/window.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// Puts one block mark on the cursor. The mark is kept as a LineBuffer column
// while the line is loaded; its text position is filled in when the line is
// stored (a cursor beyond the content lands on the line's CR). Until then the
// text mark stands at the line's start, which is all the other rows need.
void setMark(Workspace& w, LineMark& inLine, TextPos& mark, uint8_t bit) {
  if (splitsCharacter(w)) return;
  inLine = static_cast<LineMark>(w.cursorPtr);
  mark = w.lineStart;
  bool wasInLine = w.lineMarkFlags & bit;
  w.lineMarkFlags |= bit;
  // Rows other than the cursor row change only when the block appears or the
  // mark comes from another line.
  bool allRows = !w.blockShown() || !wasInLine;
  w.modeFlags() |= mode::kBlockShown;
  drawCursorRow(w);
  if (allRows) markAllRows(w);
}

void setMarker(Workspace& w, int n) {
  storeLine(w);
  w.placeMarkers[n] = cursorTextPos(w);
}

// Storing the line may move the markers, so each is read only after it.
void gotoMarker(Workspace& w, int n) {
  storeLine(w);
  gotoTextPos(w, w.placeMarkers[n]);
}

}  // namespace

void BlockBegin(Workspace& w) {
  setMark(w, w.lineBlockBegin, w.blockBegin(), linemark::kBeginInLine);
}
void BlockEnd(Workspace& w) {
  setMark(w, w.lineBlockEnd, w.blockEnd(), linemark::kEndInLine);
}

void HideBlock(Workspace& w) {
  w.modeFlags() ^= mode::kBlockShown;
  drawCursorRow(w);
  markAllRows(w);
}

void SetMarker0(Workspace& w) {
  setMarker(w, 0);
}
void SetMarker1(Workspace& w) {
  setMarker(w, 1);
}
void SetMarker2(Workspace& w) {
  setMarker(w, 2);
}
void SetMarker3(Workspace& w) {
  setMarker(w, 3);
}

void GotoMarker0(Workspace& w) {
  gotoMarker(w, 0);
}
void GotoMarker1(Workspace& w) {
  gotoMarker(w, 1);
}
void GotoMarker2(Workspace& w) {
  gotoMarker(w, 2);
}
void GotoMarker3(Workspace& w) {
  gotoMarker(w, 3);
}

// The block's marks are read only after the line is stored: an in-line mark
// becomes a text position then. Both work whether the block is shown or not.
void GotoBlockBegin(Workspace& w) {
  storeLine(w);
  gotoTextPos(w, w.blockBegin());
}

void GotoBlockEnd(Workspace& w) {
  storeLine(w);
  gotoTextPos(w, w.blockEnd());
}

}  // namespace kavrin::engine
