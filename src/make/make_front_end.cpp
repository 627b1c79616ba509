#include "make/make_front_end.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/base/workspace.h"
#include "frontend/editor_session.h"
#include "frontend/exit_dialogue.h"
#include "frontend/start_up.h"
#include "frontend/terminal_guard.h"
#include "instance/plain_output.h"
#include "instance/program_start.h"
#include "make/build_runner.h"
#include "make/diagnostic_parser.h"
#include "make/error_places.h"
#include "make/error_texts.h"
#include "make/file_session.h"
#include "make/make_command_line.h"
#include "platform/signal_relay.h"
#include "platform/terminal_console.h"
#include "platform/text_console.h"

namespace kavrin::make {

namespace {

using instance::writeErrorLine;
using instance::writePlainLine;

// Gets one build's output: runs the command or reads the log. False after a
// line saying why there is none; `code` is then the exit code.
bool getOutput(const MakeCommandLine& cl, BuildOutput& out, int& code) {
  std::string error;
  if (!cl.fromLog) {
    if (runBuild(cl.command, STDOUT_FILENO, out, error)) {
      if (out.endedBy == 0) return true;
      // The build was ended with this program: no output to step through.
      platform::takeUpEnding();
      code = instance::exitCodeForSignal(out.endedBy);
      return false;
    }
    writeErrorLine("kavrin-make: " + error);
    code = out.status != 0 ? out.status : 1;
    return false;
  }
  const bool fromStdin = cl.logFile == "-";
  const int fd = fromStdin ? STDIN_FILENO : open(cl.logFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    writeErrorLine("kavrin-make: cannot open " + cl.logFile + ": " + std::strerror(errno));
    code = 1;
    return false;
  }
  const bool read = readOutput(fd, fromStdin ? STDOUT_FILENO : -1, out, error);
  if (!fromStdin) close(fd);
  if (read) return true;
  writeErrorLine("kavrin-make: " + cl.logFile + ": " + error);
  code = 1;
  return false;
}

// The terminal the files are edited on, looked at before a build starts:
// standard output, and standard input unless the log comes from there (the
// keys then come from /dev/tty). False after a line saying why.
bool haveTerminal(bool logOnStdin) {
  const std::string problem = frontend::terminalProblem("kavrin-make", logOnStdin);
  if (problem.empty()) return true;
  writeErrorLine(problem);
  return false;
}

// With the output read from standard input, the keys come from the
// terminal: it takes standard input's place. False after a line saying why.
bool keysFromTerminal() {
  if (isatty(STDIN_FILENO)) return true;
  const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0 || dup2(tty, STDIN_FILENO) < 0) {
    writeErrorLine(std::string("kavrin-make: no terminal to read keys from: /dev/tty: ") +
                   std::strerror(errno));
    if (tty >= 0) close(tty);
    return false;
  }
  close(tty);
  return true;
}

enum class Next { kBuildAgain, kStop };

// The files on the terminal, one editor each, then the question. Gives the
// exit code when the program must end at once (a fatal problem, a signal),
// else -1 with `next` set.
int stepThrough(const std::vector<Diagnostic>& diagnostics, const instance::ModeChoice& modes,
                bool askAgain, Next& next) {
  std::unique_ptr<platform::TerminalConsole> terminal = frontend::openTerminal("kavrin-make");
  if (!terminal) return instance::kExitFailure;
  frontend::TerminalGuard guard(*terminal);
  platform::TextConsole con(*terminal);
  con.followDisplay(engine::kMaxWindowCols);

  setErrorTexts(diagnostics, 80);
  TurnNotes notes;
  for (const FileDiagnostics& file : filesInOrder(diagnostics)) {
    // A fresh editor for every file: nothing of the one before carries over.
    instance::EditorInstance editor;
    std::vector<uint8_t> records;
    TurnEnd end = TurnEnd::kEdited;
    const int code = frontend::runGuarded(con, editor, [&] {
      end = editAtErrors(con, editor, records, file, diagnostics, notes, modes);
    });
    if (code != 0) return code;
    if (end == TurnEnd::kLeaveRest) {
      askAgain = false;
      break;
    }
  }
  writeNotes(con, notes);
  next = Next::kStop;
  if (askAgain) {
    con.placeCursor(1, con.rows());
    con.selectNormal();
    con.clearToEndOfLine();
    con.selectHigh();
    try {
      if (frontend::askYesNo(con, "Build again? Y/N ") == 'Y') next = Next::kBuildAgain;
    } catch (const platform::EndingSignal& e) {
      return instance::exitCodeForSignal(e.signal);  // a terminal that hung up too, as SIGHUP
    }
    con.selectNormal();
  }
  return -1;
}

// The builds and the walks through their files, as the command line asks.
int buildAndStep(const MakeCommandLine& cl) {
  std::error_code ec;
  const std::string startDir = std::filesystem::current_path(ec).string();
  if (ec) {
    writeErrorLine("kavrin-make: cannot tell the working directory: " + ec.message());
    return 1;
  }
  // Standard input read as the log cannot be read again.
  const bool canRebuild = !(cl.fromLog && cl.logFile == "-");
  // Known before a long build, not after it.
  if (!haveTerminal(!canRebuild)) return 1;
  for (;;) {
    BuildOutput out;
    int code = 0;
    if (!getOutput(cl, out, code)) return code;
    if (out.signal == SIGINT || out.signal == SIGQUIT) return out.status;  // the user stopped it
    if (out.cut) writeErrorLine("kavrin-make: only the first 64 MiB of the output were read");
    const std::vector<Diagnostic> diagnostics = parseDiagnostics(out.bytes(), startDir, cl.columns);
    if (diagnostics.empty()) {
      if (cl.fromLog) {
        // A log has no status of its own to report.
        writePlainLine("No error places in " +
                       (cl.logFile == "-" ? std::string("standard input") : cl.logFile) + ".");
        return 0;
      }
      if (out.status == 0) {
        writePlainLine("Build clean.");
        return 0;
      }
      // No place to go to, but no success either.
      writeErrorLine("kavrin-make: the build failed with exit status " +
                     std::to_string(out.status) + " and named no place");
      return out.status;
    }
    // A log has no exit status: one that names places counts as failed.
    const int buildStatus = cl.fromLog ? 1 : out.status;
    if (cl.fromLog && !keysFromTerminal()) return 1;
    Next next = Next::kStop;
    code = stepThrough(diagnostics, cl.modes, canRebuild, next);
    if (code >= 0) return code;
    if (next == Next::kStop) return buildStatus;
  }
}

}  // namespace

int runMake(int argc, char** argv) {
  frontend::installTerminalHooks();
  const char* variable = std::getenv(frontend::kOptionsVariable);
  MakeCommandLine cl;
  const instance::ProgramStart program{
      "kavrin-make", makeHelpText(),
      [&](std::span<const char* const> given) -> instance::StartRequest {
        using Kind = instance::StartRequest::Kind;
        cl = parseMakeCommandLine(given, variable ? variable : "");
        switch (cl.action) {
          case MakeAction::kHelp:
            return {Kind::kHelp, {}};
          case MakeAction::kVersion:
            return {Kind::kVersion, {}};
          case MakeAction::kError:
            return {Kind::kBadUsage, cl.error};
          case MakeAction::kBuild:
            break;
        }
        return {Kind::kRun, {}};
      },
      [&] { return buildAndStep(cl); }};
  return instance::startProgram(program, argc, argv);
}

}  // namespace kavrin::make
