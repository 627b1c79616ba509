// The edit window: geometry, drawing rows from the text and from the
// LineBuffer, the deferred and interruptible refresh, and the view that
// follows the cursor.
#pragma once

#include "engine/base/workspace.h"
#include "engine/screen/redraw.h"

namespace kavrin::engine {

// At run start: saves the output window and makes the edit window the output
// window; sets winCols, winRows and windowOrigin.
void installEditWindow(Workspace& w);
// Makes the edit window in EngineParams the output window and sets winCols,
// winRows, windowOrigin and rowStride for it and the screen's present width.
void takeWindowGeometry(Workspace& w);
// Puts the output window back from savedOutWindow.
void restoreOutputWindow(Workspace& w);
// Cursor to (cursorCol, cursorRow); also makes it the drawRow.
void placeTextCursor(Workspace& w);
// Blanks row drawRow in currentAttr (only while screenOutput is on).
void blankRow(Workspace& w);
// Draws the line starting at p on drawRow; gives the position past its LF.
TextPos drawRowFromText(Workspace& w, TextPos p);
// Draws pending rows from redrawFrom down, stopping when a key is waiting.
void refreshWindow(Workspace& w);
void refreshWindowAll(Workspace& w);
// Draws one text row at once from the text, leaving redrawFrom alone.
void drawWindowRow(Workspace& w, int row);

}  // namespace kavrin::engine
