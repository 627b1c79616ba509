/*
 * Refuses to start unless the standard streams are a terminal, then takes it over and fits an
 * editor to its size. Problems with the terminal end in a line on standard error and null; a
 * failed editor set-up throws.
 */
#include "frontend/start_up.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/workspace.h"
#include "frontend/editor_session.h"
#include "frontend/exit_dialogue.h"
#include "instance/plain_output.h"

namespace kavrin::frontend {

std::string terminalProblem(std::string_view program, bool keysFromTty) {
  const std::string name(program);
  const bool in = keysFromTty || isatty(STDIN_FILENO), out = isatty(STDOUT_FILENO);
  if (!in && !out) return name + ": standard input and output are not a terminal";
  if (!in) return name + ": standard input is not a terminal";
  if (!out) return name + ": standard output is not a terminal";
  if (keysFromTty) {
    // Only a trial: the descriptor is closed at once. The open fails, for example, when the
    // process has no controlling terminal.
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) return name + ": no terminal to read keys from: /dev/tty: " + std::strerror(errno);
    close(tty);
  }
  return {};
}

std::unique_ptr<platform::TerminalConsole> openTerminal(std::string_view program) {
  std::string error = terminalProblem(program);
  if (!error.empty()) {
    instance::writeErrorLine(error);
    return nullptr;
  }
  std::unique_ptr<platform::TerminalConsole> terminal = platform::TerminalConsole::open(error);
  // The check left `error` empty, so any text in it now comes from the open.
  if (!terminal)
    instance::writeErrorLine(error.empty() ? std::string(program) + ": cannot use this terminal"
                                           : error);
  return terminal;
}

void initEditor(platform::TextConsole& con, instance::EditorInstance& editor, uint16_t startModes,
                const uint8_t* exitKeys) {
  // Init takes window edges counted from 1 and stores them less one, so 1, 1 becomes 0, 0. It
  // keeps the `exitKeys` pointer, not a copy: the array must outlive the editor's runs.
  if (editor.Init(con.console(), engine::kWorkspaceSize, 1, 1, windowRight(con), windowBottom(con),
                  startModes, "", exitKeys, nullptr) != 0)
    throw FatalError("Unable to load binary editor.");
}

}  // namespace kavrin::frontend
