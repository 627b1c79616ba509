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

// Command 50: leave the run with exit code -1.
void Quit(Workspace& w);

}  // namespace kavrin::engine
