// The program's arguments: options before the file name, the file name, and
// the names after it that are not opened.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text_place.h"
#include "instance/start_modes.h"

namespace kavrin::frontend {

// The usage line for a run without a file name.
inline constexpr std::string_view kUsageLine = "Usage: KAVRIN filename.ext";

// What the program is asked to do.
enum class Action {
  kEdit,     // edit `fileName`
  kUsage,    // no file name: the usage line, exit 1
  kHelp,     // the help text on standard output, exit 0
  kVersion,  // the version line, exit 0
  kKeys,     // the key chart, exit 0
  kError,    // a bad argument: `error`, exit 2
};

// The line form a save is asked to use; kAsLoaded keeps the file's own.
enum class SaveForm { kAsLoaded, kLf, kCrLf };

// Where the cursor starts: a line and a column of the text, both counted
// from 1. Column 1 is the line's start.
using StartPlace = engine::TextPlace;

// What the options ask of the editing besides the file name.
struct EditChoices {
  std::optional<StartPlace> place;  // from +LINE[:COL]; none: the text's start
  SaveForm form = SaveForm::kAsLoaded;
  bool pc = false;             // --pc: the file taken as PC bytes, whatever it holds
  instance::ModeChoice modes;  // tab mode and auto-indent; none: as the file says
};

// The environment variable whose options are read before the command line's.
inline constexpr const char* kOptionsVariable = "KAVRIN";

struct CommandLine {
  Action action = Action::kUsage;
  std::string fileName;  // as typed
  EditChoices choices;
  std::vector<std::string> notOpened;  // the names after the file name
  std::string error;                   // with kError: one line, no line end
};

// Reads the arguments after the program's own name. Options come before the
// file name: +LINE, +LINE:COL, --lf, --crlf, --pc, --tabs, --no-tabs,
// --indent, --no-indent, --keys, -h/--help, -V/--version, and -- to end them.
// Everything after the file name is a further name. Help, version and the
// key chart take effect where they stand, so that `kavrin --help anything`
// always helps. `variable` is the value of KAVRIN, read first (see
// readOptionsVariable), so that the command line's options win; a word it
// refuses is an error of its own when a file is to be edited. Pure: reads
// nothing else.
CommandLine parseCommandLine(std::span<const char* const> args, std::string_view variable = {});

// Reads the value of KAVRIN into `choices`: words set off by blanks or TABs,
// each one of the options that say how a file is edited (--lf, --crlf,
// --pc, --tabs, --no-tabs, --indent, --no-indent). Gives "" or, for the first word
// that is none of them, why, for example "unknown option --bogus".
std::string readOptionsVariable(std::string_view value, EditChoices& choices);

// The text of --help, ending in a line end.
std::string helpText();
// The line that names the further names: "kavrin edits one file; not
// opened: b c".
std::string notOpenedLine(const std::vector<std::string>& names);

}  // namespace kavrin::frontend
