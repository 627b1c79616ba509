// The LineBuffer: the current line, one byte per screen column, a TAB followed
// by NUL filler up to the next multiple of 8, blanks after the content; and
// the primitives every editing command uses on it.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Fills the LineBuffer from the text at lineStart (splitting an over-long
// line); true when the cursor row must be drawn now.
bool loadLine(Workspace& w);
// loadLine unless the line is loaded; draws the cursor row when asked.
void ensureLineLoaded(Workspace& w);
void storeLine(Workspace& w);
// Writes columns before E back into the text (nothing when not loaded).
void storeLineTo(Workspace& w, LineCol E);
// Last column that is not a blank; -1 when all are blanks.
LineCol lastNonBlank(const Workspace& w);
void openLinePos(Workspace& w, LineCol q);
void removeLinePos(Workspace& w, LineCol q);
// Recomputes the filler of the whole line, then redraws the cursor row tail.
void reflowLine(Workspace& w);
void clampLineMarks(Workspace& w, LineCol q);
void splitLineAtCursor(Workspace& w);
void joinNextLine(Workspace& w, LineCol E);

}  // namespace kavrin::engine
