// The twelve kept text positions and the one rule by which they follow every
// opening and closing of room in the text.
#pragma once

#include <array>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// One kept position: where it lives in the workspace and its field name.
struct KeptPosition {
  TextPos* pos;
  const char* name;
};
inline constexpr int kKeptPositionCount = 12;

// The twelve kept positions of w: the block ends, the four place markers,
// the view's top line, the current line's start, the line starts of this
// and the previous command, and the search range.
inline std::array<KeptPosition, kKeptPositionCount> keptPositions(Workspace& w) {
  return {{{&w.params.blockBegin, "blockBegin"},
           {&w.params.blockEnd, "blockEnd"},
           {&w.placeMarkers[0], "placeMarkers[0]"},
           {&w.placeMarkers[1], "placeMarkers[1]"},
           {&w.placeMarkers[2], "placeMarkers[2]"},
           {&w.placeMarkers[3], "placeMarkers[3]"},
           {&w.topLine, "topLine"},
           {&w.lineStart, "lineStart"},
           {&w.cmdLineStart, "cmdLineStart"},
           {&w.prevCmdLineStart, "prevCmdLineStart"},
           {&w.searchRangeEnd, "searchRangeEnd"},
           {&w.searchRangeStart, "searchRangeStart"}}};
}

// `delta` bytes were opened at `where` (delta > 0) or -delta removed there
// (delta < 0): every kept position after `where` moves by delta, never out of
// the text; then the caller's ErrorList follows.
void adjustPositions(Workspace& w, TextPos where, int delta);

// Loading an over-long line put a line break (CR LF) in at `at`, in front of
// the byte that now begins the line's remainder; adjustPositions left every
// position at `at` in front of the break. What marks that byte follows it
// into the remainder: the block's begin (and its end when the block is empty
// there), the place markers and the caller's error places. An end that lies
// there stays, so that the block holds the same bytes as before the break.
void followSplit(Workspace& w, TextPos at);

}  // namespace kavrin::engine
