// kavrin-make's arguments: its options, then the build command and its
// arguments, taken as they are.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "instance/start_modes.h"
#include "make/diagnostic_parser.h"

namespace kavrin::make {

enum class MakeAction {
  kBuild,    // run `command`, or read `logFile`
  kHelp,     // the help text, exit 0
  kVersion,  // the version line, exit 0
  kError,    // `error`, then a hint at --help, exit 2
};

struct MakeCommandLine {
  MakeAction action = MakeAction::kBuild;
  std::vector<std::string> command;  // the build command; "make" when none is given
  bool fromLog = false;              // read saved output instead of running a command
  std::string logFile;               // with fromLog: a file name, or "-" for standard input
  instance::ModeChoice modes;        // tab mode and auto-indent; none: as each file says
  std::string error;                 // with kError: one line, no line end
  // --columns: how a column counts when the log does not show its tool.
  ColumnUnit columns = ColumnUnit::kDisplay;
};

// Reads the arguments after the program's own name. Options stand before the
// command: -f LOGFILE / --file=LOGFILE, --columns=display|bytes|chars,
// --tabs, --no-tabs, --indent, --no-indent, -h/--help, -V/--version, and --
// to end them; the first other argument starts the command, so that its own
// options (gcc -c ...) stay its own. `variable` is the value of KAVRIN, whose
// modes are read first, as kavrin reads them. Pure.
MakeCommandLine parseMakeCommandLine(std::span<const char* const> args,
                                     std::string_view variable = {});

// The text of --help, ending in a line end.
std::string makeHelpText();

}  // namespace kavrin::make
