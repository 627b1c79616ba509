// How every kavrin program starts: one exit-code rule, the options all of
// them take (-h/--help, -V/--version, --), the answers to those, and the one
// start-up function that kavrin, kavrin-make and kavrin-keys all call. It
// lies below the front end so that kavrin-keys, which builds on the instance
// alone, starts the same way.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kavrin::instance {

// The exit codes of the three programs.
inline constexpr int kExitSuccess = 0;
// A problem ended the program (a file not read, no terminal, a refused
// import); the editor's usage line, for a run without a file name, too.
inline constexpr int kExitFailure = 1;
// The command line (or the KAVRIN variable) cannot be read: an unknown
// option, a bad argument.
inline constexpr int kExitUsage = 2;
// A run that a signal ended: 128 + the signal, as a shell reports it.
constexpr int exitCodeForSignal(int signal) {
  return 128 + signal;
}

// The options every program reads in the same way.
enum class CommonOption {
  kNone,          // not one of them
  kHelp,          // -h, --help
  kVersion,       // -V, --version
  kEndOfOptions,  // --
};
CommonOption commonOption(std::string_view arg);

// What a program's command line asks for, as far as the start-up answers it.
struct StartRequest {
  enum class Kind {
    kRun,       // the program's work: `run`
    kHelp,      // the help text
    kVersion,   // the version line
    kAnswer,    // `text` is the whole answer (kavrin's key chart)
    kBadUsage,  // `text` is the line that says why, the program's name first
  };
  Kind kind = Kind::kRun;
  std::string text;
};

// A program, as the start-up sees it.
struct ProgramStart {
  std::string_view name;  // "kavrin", "kavrin-make", "kavrin-keys"
  std::string helpText;   // the whole text of --help, ending in a line end
  // Reads the arguments after the program's own name (taking the common
  // options through commonOption); keeps what it needs for `run`.
  std::function<StartRequest(std::span<const char* const>)> parse;
  // The program's work once its command line is read; gives the exit code.
  std::function<int()> run;
};

// The one start of every program: reads the arguments with `parse`, then
// answers --help, --version and the like on standard output (exit 0, or 1
// when the answer could not be written) and a bad command line on standard error
// (the line that says why and one that points at --help; exit 2), or runs
// `run`.
int startProgram(const ProgramStart& program, int argc, char** argv);

// The version line: "NAME VERSION".
std::string versionLine(std::string_view program);

}  // namespace kavrin::instance
