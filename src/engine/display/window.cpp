/*
 * Takes window drawing and cursor tracking calls without touching the screen or the workspace.
 */
#include "engine/display/window.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
void installEditWindow(Workspace& w) {}
void restoreOutputWindow(Workspace& w) {}
void placeTextCursor(Workspace& w) {}
void blankRow(Workspace& w) {}
// The result is a value-initialised TextPos whatever p is, so it does not tell where a following
// row starts.
TextPos drawRowFromText(Workspace& w, TextPos p) { return {}; }
void drawCursorRow(Workspace& w) {}
void drawCursorRowTail(Workspace& w) {}
void refreshWindow(Workspace& w) {}
void refreshWindowAll(Workspace& w) {}
void drawWindowRow(Workspace& w, int row) {}
void markAllRows(Workspace& w) {}
void trackColumn(Workspace& w, LineCol q) {}
void trackLine(Workspace& w) {}

}  // namespace kavrin::engine
