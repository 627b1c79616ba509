// The message line: row 0 of the edit window, borrowed from the status row for
// messages, questions and prompts.
#pragma once

#include <cstdint>

#include "engine/base/workspace.h"
#include "engine/screen/redraw.h"

namespace kavrin::engine {

// Completes the pending window redraw, then clearMessageLine.
void openMessageLine(Workspace& w);
// Invalidates the status row and blanks row 0; leaves statusAttr selected and
// the cursor at column 0 of row 0.
void clearMessageLine(Workspace& w);
// Writes a NUL-terminated text at the cursor in the current attribute.
void writeText(Workspace& w, const char* text);
// Bytes with bit 7 set are shown highlighted (normalAttr) without that bit,
// the others in statusAttr.
void writeHighlighted(Workspace& w, const char* text);
void writeZText(Workspace& w, const char* text);
// A name: the glyph of every byte (a control byte is shown, never acted on),
// with a-z raised to capitals.
void writeZTextUpper(Workspace& w, const char* text);
// Decimal text of v into numberText, right-aligned in a field of width places.
// numberText holds seven places: wider fields are cut to 7, larger values
// show as 9999999.
void numberToText(Workspace& w, uint32_t v, int width);
void writeNumber(Workspace& w, uint16_t v, int width);
// Writes " (Y/N)? " and reads keyboard keys (not the queue) until Y or N in
// either case, echoed as a capital; true for Y. Extended keys are skipped whole.
bool askYesNo(Workspace& w);
// Writes ". Press <ESC>" and reads keyboard keys until Esc; extended keys
// are skipped whole.
void waitEsc(Workspace& w);

}  // namespace kavrin::engine
