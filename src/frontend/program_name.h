// The check of the program's own file name and the self-rename that mends it.
#pragma once

#include <string>
#include <string_view>

#include "instance/program_name_rule.h"

namespace kavrin::frontend {

using instance::hasProgramName;
using instance::kProgramName;

// The full path of the running program file, or "" when it cannot be had.
std::string ownProgramPath();

// The path the program file takes when renamed: its own directory, the
// program name.
std::string renamedPath(std::string_view path);

// Renames the file at `path` to renamedPath(path). Never replaces a file that
// already carries the new name. True on success.
bool renameProgramFile(const std::string& path);

// Runs the name check on the program's own path before the terminal is taken
// over, writing its notes as plain lines on standard output. False after the
// fatal message when the rename failed.
bool checkProgramName();

}  // namespace kavrin::frontend
