/*
 * Turns the arguments and the options variable's value into one MakeCommandLine. The variable's
 * modes are laid down first, then a loop reads options up to the first word that is not one, and
 * the rest becomes the command. Help, version and a bad option return from inside the loop; checks
 * that need the whole line, such as a log given together with a command, come after it. Both loops
 * share the index i, so the command starts where the options stopped.
 */
#include "make/make_command_line.h"

#include <string_view>

#include "frontend/command_line.h"
#include "instance/program_start.h"

namespace kavrin::make {

MakeCommandLine parseMakeCommandLine(std::span<const char* const> args, std::string_view variable) {
  MakeCommandLine cl;
  size_t i = 0;
  // Returns a copy of cl, so what was read before the error is still in it: look at action before
  // the other fields.
  auto fail = [&cl](std::string message) {
    cl.action = MakeAction::kError;
    cl.error = "kavrin-make: " + std::move(message);
    return cl;
  };
  // KAVRIN's other options (the form a save uses) are kavrin's own: a
  // build's sources keep their form.
  frontend::EditChoices fromVariable;
  // The error waits until the options are read: help and version still work with a bad variable,
  // and an error in the arguments is told first.
  const std::string variableError = frontend::readOptionsVariable(variable, fromVariable);
  cl.modes = fromVariable.modes;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const instance::CommonOption common = instance::commonOption(arg);
    if (common == instance::CommonOption::kEndOfOptions) {
      // Steps over the end mark itself, so that "-- -x" gives the command "-x".
      ++i;
      break;
    }
    if (common == instance::CommonOption::kHelp) {
      cl.action = MakeAction::kHelp;
      return cl;
    }
    if (common == instance::CommonOption::kVersion) {
      cl.action = MakeAction::kVersion;
      return cl;
    }
    if (arg == "-f" || arg == "--file") {
      if (i + 1 >= args.size()) return fail("option '" + std::string(arg) + "' needs a LOGFILE");
      cl.fromLog = true;
      // The next word is taken whatever it looks like: "-f --tabs" names a file "--tabs". A later
      // -f replaces an earlier one.
      cl.logFile = args[++i];
      continue;
    }
    if (arg == "--columns" || arg.starts_with("--columns=")) {
      std::string_view unit;
      if (arg == "--columns") {
        if (i + 1 >= args.size()) return fail("option '--columns' needs display, bytes or chars");
        unit = args[++i];
      } else {
        // "--columns=" is 10 characters long: "--columns=bytes" leaves "bytes", and nothing after
        // the sign leaves an empty unit, refused below.
        unit = arg.substr(10);
      }
      if (unit == "display") {
        cl.columns = ColumnUnit::kDisplay;
      } else if (unit == "bytes") {
        cl.columns = ColumnUnit::kBytes;
      } else if (unit == "chars") {
        cl.columns = ColumnUnit::kChars;
      } else {
        return fail("invalid argument '" + std::string(unit) +
                    "' for '--columns': display, bytes or chars");
      }
      continue;
    }
    if (arg.starts_with("--file=")) {
      cl.fromLog = true;
      cl.logFile = arg.substr(7);
      continue;
    }
    if (arg.starts_with("-f") && arg.size() > 2) {
      cl.fromLog = true;
      cl.logFile = arg.substr(2);
      continue;
    }
    // Must stay ahead of the next test, which refuses whatever else starts with '-'.
    if (instance::readModeOption(arg, cl.modes)) continue;
    // A lone "-" or an empty word is not refused: it starts the command.
    if (arg.size() > 1 && arg[0] == '-') return fail("unknown option '" + std::string(arg) + "'");
    break;
  }
  if (!variableError.empty())
    return fail("in " + std::string(frontend::kOptionsVariable) + ": " + variableError);
  // With "--tabs gcc -c a.c" i is 1 here, and the command becomes "gcc", "-c", "a.c".
  for (; i < args.size(); ++i) cl.command.emplace_back(args[i]);
  // Catches "--file=" and an empty word after -f, which set fromLog but leave no name.
  if (cl.fromLog && cl.logFile.empty()) return fail("the LOGFILE name is empty");
  if (cl.fromLog && !cl.command.empty()) return fail("a command and -f LOGFILE do not go together");
  if (!cl.fromLog && cl.command.empty()) cl.command = {"make"};
  return cl;
}

// Nothing ties this text to parseMakeCommandLine: an option changed there has to be changed here
// by hand.
std::string makeHelpText() {
  return "Usage: kavrin-make [OPTION]... [COMMAND [ARG]...]\n"
         "Runs COMMAND (make when none is given), showing its output, then opens each\n"
         "file its diagnostics name in the editor at the first of them. Alt-X and Alt-E\n"
         "step through the errors; F10 saves a changed file and goes on to the next;\n"
         "^K^D ends the file with the editor's exit dialogue. After the last file:\n"
         "build again, or stop.\n"
         "\n"
         "  -f, --file=LOGFILE  read saved build output from LOGFILE instead of running\n"
         "                      a command; '-' reads standard input, and the keys then\n"
         "                      come from the terminal (make 2>&1 | kavrin-make -f -)\n"
         "      --tabs          start each file in tab mode: Tab enters a TAB\n"
         "      --no-tabs       start each file with Tab filling blanks\n"
         "      --indent        start each file with auto-indent on\n"
         "      --no-indent     start each file with auto-indent off\n"
         "      --columns=UNIT  how a column counts where the log does not show the\n"
         "                      tool: display (a TAB to the next multiple of 8, the\n"
         "                      default), bytes or chars\n"
         "  -h, --help          print this help, and exit\n"
         "  -V, --version       print the version, and exit\n"
         "\n"
         "Understood: FILE:LINE:COL: error|warning|note: TEXT (GCC, Clang, gfortran,\n"
         "javac, mypy, ShellCheck -f gcc), FILE:LINE:COL: TEXT (flake8, go, eslint -f\n"
         "unix), FILE:LINE:TEXT (grep -n), rustc's ' --> FILE:LINE:COL', bison's\n"
         "FILE:LINE.COL, FILE(LINE,COL) (Free Pascal, tsc), Python tracebacks, node's\n"
         "FILE:LINE header, and CMake's 'CMake Error at FILE:LINE'.\n"
         "\n"
         "Each file starts in tab mode and with auto-indent as kavrin starts it: as the\n"
         "file says, or as the options say, those of the KAVRIN variable first.\n"
         "Keys: F1 in the editor shows them all; Alt-Q saves a changed file if you say\n"
         "so and leaves the rest.\n"
         "\n"
         "Exit status: 0 after \"Build clean.\" or a log with no places; else the last\n"
         "build's status (1 for a log that names places); 127 when COMMAND cannot be\n"
         "found; 2 for bad options; 128+N when ended by signal N.\n"
         "\n"
         "The whole manual: man kavrin-make.\n";
}

}  // namespace kavrin::make
