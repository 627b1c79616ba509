// The start on the terminal that kavrin and kavrin-make share: the check
// that standard input and output are a terminal, taking it over, and setting
// up an editor whose window is the whole terminal above the help line.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "instance/editor_instance.h"
#include "platform/terminal_console.h"
#include "platform/text_console.h"

namespace kavrin::frontend {

// Why `program` cannot edit here, or "" when standard output is a terminal
// and so is standard input (unless `keysFromTty`: the keys then come from
// /dev/tty, which must open).
std::string terminalProblem(std::string_view program, bool keysFromTty = false);

// Checks the terminal and takes it over; null after a line on standard
// error saying why it cannot be used.
std::unique_ptr<platform::TerminalConsole> openTerminal(std::string_view program);

// Sets up `editor` on the console with the window from the terminal's
// size (every row above the help line), the workspace every program gives,
// `startModes` and the caller's exit keys. Throws FatalError ("Unable to
// load binary editor.") when the editor cannot be set up.
void initEditor(platform::TextConsole& con, instance::EditorInstance& editor, uint16_t startModes,
                const uint8_t* exitKeys);

}  // namespace kavrin::frontend
