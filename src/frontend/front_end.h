// The program's main body: name check, usage, then the editor on the real
// terminal, giving the terminal back on every way out.
#pragma once

namespace kavrin::frontend {

// Runs the whole program; gives the exit code.
int runFrontEnd(int argc, char** argv);

}  // namespace kavrin::frontend
