// The text as it stands at any moment of a run, for keeping it when the run
// cannot end normally (a signal, a lost terminal, a failed save, a crash).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// The bytes rescueText gives, in pieces that lie in the workspace and in a
// line buffer of the caller's, so that nothing is allocated: a handler of a
// crash signal can write them. In order: the text before the line being
// edited, that line's stored form, the text after it; the end-of-file mark
// follows them when `endMark` is set (the file's form asks for one).
struct RescuePieces {
  struct Piece {
    const uint8_t* data = nullptr;
    size_t size = 0;
  };
  // Room for the stored form of the line being edited.
  static constexpr size_t kLineRoom = kLineBufferSize + 1;
  Piece piece[3];
  bool endMark = false;
};

// The pieces of the text; the line being edited is laid out in `line`
// (RescuePieces::kLineRoom bytes). Reads the workspace only and clamps
// every position to it, as rescueText does.
RescuePieces rescuePieces(const Workspace& w, TextPos textEnd, uint8_t* line);

// The bytes a save would write if the run were left now: the text with the
// current line as the LineBuffer holds it (stored as storeLine would store
// it), without the run's final line break and without any end-of-file
// mark (the caller writes one where the file's form asks for it). Works
// during a run, also one left by an exception from any depth, and after one
// (the end-of-file byte then already lies at `textEnd`). `textEnd` is the
// workspace position of the text end. Reads the workspace only; positions
// outside it are clamped, so that even a damaged state gives what it can.
std::string rescueText(const Workspace& w, TextPos textEnd);

}  // namespace kavrin::engine
