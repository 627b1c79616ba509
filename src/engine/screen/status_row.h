// The status row: line and column, the mode words and the file name on row 0,
// brought up to date incrementally and never while a key is waiting.
#pragma once

#include <cstdint>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Brings row 0 up to date; does nothing while a key is waiting, and leaves the
// line number for later when a key arrives during its count.
void updateStatus(Workspace& w);
// Decimal at the cursor with putChar, no leading zeros.
void printNumber(Workspace& w, uint16_t n);
// printNumber, then blanks up to the field width.
void printNumberField(Workspace& w, uint16_t n, int width);
// The edited file's name after its last '/' as writeZTextUpper shows a name,
// at the cursor in the current attribute. A name too long for the room to the
// window's right edge shows its last characters.
void showFileName(Workspace& w);

}  // namespace kavrin::engine
