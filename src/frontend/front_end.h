// The program's main body: name check, usage, help line, the editor run and
// the exit dialogue.
#pragma once

namespace kavrin::frontend {

// Runs the whole program; gives the exit code.
int runFrontEnd(int argc, char** argv);

}  // namespace kavrin::frontend
