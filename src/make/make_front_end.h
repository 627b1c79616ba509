// kavrin-make's main body: build, step through the files the build named in
// the editor, ask whether to build again.
#pragma once

namespace kavrin::make {

// Runs the whole program; gives the exit code.
int runMake(int argc, char** argv);

}  // namespace kavrin::make
