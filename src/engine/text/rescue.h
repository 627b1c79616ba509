// The text as it stands at any moment of a run, for keeping it when the run
// cannot end normally (a signal, a lost terminal, a failed save).
#pragma once

#include <string>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// The bytes a save would write if the run were left now: the text with the
// current line as the LineBuffer holds it (stored as storeLine would store
// it), without the run's final line break, and one end-of-file byte. Works
// during a run, also one left by an exception from any depth, and after one
// (the end-of-file byte then already lies at `textEnd`). `textEnd` is the
// workspace position of the text end. Reads the workspace only; positions
// outside it are clamped, so that even a damaged state gives what it can.
std::string rescueText(const Workspace& w, TextPos textEnd);

}  // namespace kavrin::engine
