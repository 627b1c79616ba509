// What the text layer asks of the screen above it: that the view follow the
// cursor, that rows be drawn again, and that a message be shown. This is the
// one screen header that the layers below the screen include; the window and
// the message line define what it declares.
#pragma once

#include <cstdint>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Horizontal tracking for a LineBuffer column (always cursorPtr).
void trackColumn(Workspace& w, LineCol q);
// Vertical tracking for lineStart.
void trackLine(Workspace& w);
void drawCursorRow(Workspace& w);
void drawCursorRowTail(Workspace& w);
void markAllRows(Workspace& w);
// Removes the cursor row's screen line after its text line went: the rows
// below move up (with the pending redraw), the new bottom row is drawn.
void deleteCursorRowLine(Workspace& w);

// The usual pattern: the message line opened (or only cleared, when the
// command already holds it), a message in messageAttr, then waitEsc.
void showMessageAndWait(Workspace& w, const char* text, bool openFirst = true);
// showMessageAndWait, then the running command is abandoned.
[[noreturn]] void failCommand(Workspace& w, const char* text, bool openFirst = true);
// The message line cleared, then text, the number in decimal and tail in
// messageAttr, held there until a key is available.
void holdMessage(Workspace& w, const char* text, uint16_t number, const char* tail);

}  // namespace kavrin::engine
