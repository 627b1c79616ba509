#include "platform/terminal_console.h"

namespace kavrin::platform {

// Placeholder until the terminal backend is written.
std::unique_ptr<TerminalConsole> TerminalConsole::open(std::string& error) {
  error = "kavrin: terminal backend not built yet";
  return nullptr;
}

TerminalConsole::~TerminalConsole() = default;

}  // namespace kavrin::platform
