// The edit window: geometry, drawing rows from the text and from the
// LineBuffer, the deferred and interruptible refresh, and the view that
// follows the cursor.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// At run start: saves the output window and makes the edit window the output
// window; sets winCols, winRows and windowOrigin.
void installEditWindow(Workspace& w);
// Puts the output window back from savedOutWindow.
void restoreOutputWindow(Workspace& w);
// Cursor to (cursorCol, cursorRow); also makes it the drawRow.
void placeTextCursor(Workspace& w);
// Blanks row drawRow in currentAttr (only while screenOutput is on).
void blankRow(Workspace& w);
// Draws the line starting at p on drawRow; gives the position past its LF.
TextPos drawRowFromText(Workspace& w, TextPos p);
// The attribute of LineBuffer position q in the row of the line stored up to
// `end`: in-line marks beyond `end` count at `end`, where the line's CR lands.
AttrIndex storedLineAttr(Workspace& w, LineCol q, LineCol end);
void drawCursorRow(Workspace& w);
void drawCursorRowTail(Workspace& w);
// Draws pending rows from redrawFrom down, stopping when a key is waiting.
void refreshWindow(Workspace& w);
void refreshWindowAll(Workspace& w);
// Draws one text row at once from the text, leaving redrawFrom alone.
void drawWindowRow(Workspace& w, int row);
void markAllRows(Workspace& w);
// Removes the cursor row's screen line after its text line went: the rows
// below move up (with the pending redraw), the new bottom row is drawn.
void deleteCursorRowLine(Workspace& w);
// Horizontal tracking for a LineBuffer column (always cursorPtr).
void trackColumn(Workspace& w, LineCol q);
// Vertical tracking for lineStart.
void trackLine(Workspace& w);

}  // namespace kavrin::engine
