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
#include "frontend/plain_output.h"
#include "frontend/program_name.h"
#include "frontend/terminal_guard.h"
#include "instance/editor_instance.h"
#include "platform/terminal_console.h"
#include "platform/text_console.h"

namespace kavrin::frontend {

namespace {

// Why the editor cannot run here, or "" when standard input and output are
// both a terminal.
std::string terminalProblem() {
  const bool in = isatty(STDIN_FILENO), out = isatty(STDOUT_FILENO);
  if (!in && !out) return "kavrin: standard input and output are not a terminal";
  if (!in) return "kavrin: standard input is not a terminal";
  if (!out) return "kavrin: standard output is not a terminal";
  return {};
}

// The editor on the terminal, from the takeover to the sign-off.
int runOnTerminal(const CommandLine& args) {
  std::string error = terminalProblem();
  if (!error.empty()) {
    writeErrorLine(error);
    return 1;
  }
  std::unique_ptr<platform::TerminalConsole> terminal = platform::TerminalConsole::open(error);
  if (!terminal) {
    writeErrorLine(error.empty() ? "kavrin: cannot use this terminal" : error);
    return 1;
  }
  TerminalGuard guard(*terminal);
  platform::TextConsole con(*terminal);
  con.followDisplay(engine::kMaxWindowCols);
  int code;
  try {
    instance::EditorInstance editor;
    code = runEditorSession(con, editor, args.fileName, args.choices);
  } catch (const std::exception& e) {
    // Nothing the editor does should get here; say so on the screen like any
    // other fatal problem rather than leave the terminal in disorder.
    con.leaveScreen();
    if (con.cursorCol() != 1) con.lineEnd();
    con.writeLine(std::string("kavrin: internal error: ") + e.what());
    code = 1;
  }
  restoreTerminal();
  return code;
}

// Writes text that is the whole answer (help, version): 0 when all of it
// reached standard output, else 1 after a line on standard error.
int answer(std::string_view text) {
  writePlain(text);
  if (std::ferror(stdout)) {
    writeErrorLine("kavrin: cannot write to standard output");
    return 1;
  }
  return 0;
}

}  // namespace

int runFrontEnd(int argc, char** argv) {
  installTerminalHooks();
  if (!checkProgramName()) return 1;
  endIfSignalled();  // while it waited for a key
  const char* variable = std::getenv(kOptionsVariable);
  const CommandLine args = parseCommandLine(
      std::span<const char* const>(argv + 1, argc > 1 ? argc - 1 : 0), variable ? variable : "");
  switch (args.action) {
    case Action::kUsage:
      writePlainLine(kUsageLine);
      return 1;
    case Action::kHelp:
      return answer(helpText());
    case Action::kVersion:
      return answer(versionLine() + "\n");
    case Action::kKeys:
      return answer(engine::ownKeyChart());
    case Action::kError:
      writeErrorLine(args.error);
      if (args.showUsage) writeErrorLine(kUsageLine);
      return 1;
    case Action::kEdit:
      break;
  }
  if (!args.notOpened.empty()) writeErrorLine(notOpenedLine(args.notOpened));
  const int code = runOnTerminal(args);
  endIfSignalled();
  return code;
}

}  // namespace kavrin::frontend
