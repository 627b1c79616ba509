// The engine's three entries as seen from inside: set-up, reset and run, and
// the Quit command that leaves the run.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

enum class EngineEntry { Init, Reset, Run };

// Runs one entry on a workspace whose EngineParams copy has been filled in
// (and rebased) by the call gate. Gives the entry's result: the exit code for
// Run, 0 otherwise.
uint16_t runEntry(Workspace& w, EngineEntry entry);

// Set-up of a fresh workspace (EngineInit).
void engineInit(Workspace& w);
// Puts line, block, markers and view at the text start and clears modified.
void engineReset(Workspace& w);
// Run start, then the command loop until the run is left.
int16_t engineRun(Workspace& w);

// The edit window takes the rectangle now in the workspace's EngineParams
// (winLeft .. winBottom), between two keys of a run: the cursor keeps its
// line and column, the view scrolls as a cursor move scrolls it to keep the
// cursor inside, and the window is drawn again at once. A message, prompt or
// question on the message row stays as the screen kept it; otherwise the
// status row is drawn again. The output window the run gives back at its end
// becomes the screen's width over the window's rows.
void engineResize(Workspace& w);

// Command 50: leave the run with exit code -1.
void Quit(Workspace& w);

}  // namespace kavrin::engine
