// kavrin-keys: shows, exports, checks and imports the key tables of a kavrin
// program file.
#pragma once

#include <string>

namespace kavrin::keys {

// Runs the tool on the program's arguments; `self` is the tool's own path,
// beside which the default program lies. Gives the exit status: 0 done, 1
// refused or failed, 2 a wrong command line.
int runKeysTool(int argc, char** argv, const std::string& self);

}  // namespace kavrin::keys
