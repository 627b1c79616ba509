// The twelve kept text positions and the one rule by which they follow every
// opening and closing of room in the text.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// d bytes were opened at P (d > 0) or -d removed at P (d < 0): every kept
// position after P moves by d, never out of the text; then the caller's
// ErrorList follows.
void adjustPositions(Workspace& w, TextPos P, int d);

}  // namespace kavrin::engine
