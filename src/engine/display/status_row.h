// The status row: line and column, the mode words and the file name on row 0,
// brought up to date incrementally and never while a key is waiting.
#pragma once

#include <cstdint>

#include "engine/core/workspace.h"

namespace kavrin::engine {

void updateStatus(Workspace& w);
// Decimal at the cursor with putChar, no leading zeros.
void printNumber(Workspace& w, uint16_t n);
// printNumber, then blanks up to the field width.
void printNumberField(Workspace& w, uint16_t n, int width);
// The edited file's name after its last '/', upper-cased.
void showFileName(Workspace& w);

}  // namespace kavrin::engine
