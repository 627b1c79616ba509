#include "frontend/front_end.h"

#include <unistd.h>

#include <exception>
#include <memory>
#include <string>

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
int runOnTerminal(const char* fileName) {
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
  platform::installConsole(terminal.get());
  platform::TextConsole con(*terminal);
  int code;
  try {
    instance::EditorInstance editor;
    code = runEditorSession(con, editor, fileName);
  } catch (const std::exception& e) {
    // Nothing the editor does should get here; say so on the screen like any
    // other fatal problem rather than leave the terminal in disorder.
    con.writeLine(std::string("kavrin: internal error: ") + e.what());
    code = 1;
  }
  restoreTerminal();
  platform::installConsole(nullptr);
  return code;
}

}  // namespace

int runFrontEnd(int argc, char** argv) {
  installTerminalHooks();
  if (!checkProgramName()) return 1;
  endIfSignalled();  // while it waited for a key
  if (argc < 2) {
    writePlainLine("Usage: KAVRIN filename.ext");
    return 1;
  }
  const int code = runOnTerminal(argv[1]);
  endIfSignalled();
  return code;
}

}  // namespace kavrin::frontend
