// kavrin-keys: shows, exports, checks and imports the key tables of a kavrin
// program file.
#pragma once

#include <span>
#include <string>

namespace kavrin::keys {

// Runs the tool on its arguments (without the program name); `self` is the
// tool's own path, beside which the default program lies. Gives the exit
// status: 0 done, 1 refused or failed, 2 a wrong command line.
int runKeysTool(std::span<const char* const> args, const std::string& self);

}  // namespace kavrin::keys
