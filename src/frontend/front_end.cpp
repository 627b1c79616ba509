/*
 * Takes the program from its arguments to its exit code. runFrontEnd hands startProgram two
 * callbacks: one parses the arguments and turns them into a request, the other carries out a run.
 * They share one CommandLine, which the first fills and the second reads, so parsing has to come
 * first. Only a run with a file name takes over the terminal.
 */
#include "frontend/front_end.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <span>
#include <string>

#include "engine/base/workspace.h"
#include "engine/loop/key_chart.h"
#include "frontend/command_line.h"
#include "frontend/editor_session.h"
#include "frontend/program_name.h"
#include "frontend/start_up.h"
#include "frontend/terminal_guard.h"
#include "instance/editor_instance.h"
#include "instance/plain_output.h"
#include "instance/program_start.h"
#include "platform/terminal_console.h"
#include "platform/text_console.h"

namespace kavrin::frontend {

using instance::writeErrorLine;
using instance::writePlainLine;

namespace {

// The editor on the terminal, from the takeover to the sign-off.
int runOnTerminal(const CommandLine& args) {
  std::unique_ptr<platform::TerminalConsole> terminal = openTerminal("kavrin");
  if (!terminal) return instance::kExitFailure;
  // Locals are destroyed in reverse order, so the console and the guard go before the terminal
  // they refer to.
  TerminalGuard guard(*terminal);
  platform::TextConsole con(*terminal);
  con.followDisplay(engine::kMaxWindowCols);
  int code;
  // runEditorSession turns the failures of a session into exit codes itself; this catches what
  // arises outside it, such as an exception while the editor is constructed.
  try {
    instance::EditorInstance editor;
    code = runEditorSession(con, editor, args.fileName, args.choices);
  } catch (const std::exception& e) {
    // Nothing the editor does should get here; say so on the screen like any
    // other fatal problem rather than leave the terminal in disorder.
    con.leaveScreen();
    if (con.cursorCol() != 1) con.lineEnd();
    con.writeLine(std::string("kavrin: internal error: ") + e.what());
    code = instance::kExitFailure;
  }
  restoreTerminal();
  return code;
}

// What the start-up answers of the arguments; the rest is the editor's.
instance::StartRequest requestOf(const CommandLine& args) {
  using Kind = instance::StartRequest::Kind;
  switch (args.action) {
    case Action::kHelp:
      return {Kind::kHelp, {}};
    case Action::kVersion:
      return {Kind::kVersion, {}};
    case Action::kKeys:
      return {Kind::kAnswer, engine::ownKeyChart()};
    case Action::kError:
      return {Kind::kBadUsage, args.error};
    // kEdit and kUsage both count as a run; runCommandLine tells them apart.
    default:
      return {Kind::kRun, {}};
  }
}

int runCommandLine(const CommandLine& args) {
  switch (args.action) {
    case Action::kUsage:
      writePlainLine(kUsageLine);
      return instance::kExitFailure;
    default:
      break;
  }
  // Written before the terminal is opened, so that it does not land on the editor's screen.
  if (!args.notOpened.empty()) writeErrorLine(notOpenedLine(args.notOpened));
  return runOnTerminal(args);
}

}  // namespace

int runFrontEnd(int argc, char** argv) {
  installTerminalHooks();
  if (!checkProgramName()) return instance::kExitFailure;
  endIfSignalled();  // while it waited for a key
  const char* variable = std::getenv(kOptionsVariable);
  CommandLine args;
  const instance::ProgramStart program{"kavrin", helpText(),
                                       [&](std::span<const char* const> given) {
                                         // getenv gives null for an unset variable, and a
                                         // string_view must not be built from null.
                                         args = parseCommandLine(given, variable ? variable : "");
                                         return requestOf(args);
                                       },
                                       [&] { return runCommandLine(args); }};
  const int code = instance::startProgram(program, argc, argv);
  // Checked again after the run, before its code is handed back.
  endIfSignalled();
  return code;
}

}  // namespace kavrin::frontend
