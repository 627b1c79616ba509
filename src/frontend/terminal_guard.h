// Gives the terminal back on every way out of the program: a normal return,
// exit(), an uncaught exception and the signals that end a process.
#pragma once

#include <termios.h>

#include "platform/terminal_console.h"

namespace kavrin::frontend {

// Installs the exit, terminate and signal hooks once; later calls do nothing.
void installTerminalHooks();

// While a console is held, every way out calls its restore().
void holdTerminal(platform::TerminalConsole* console);
// While modes are held, every way out puts standard input back into them.
void holdTerminalModes(const termios& modes);
void releaseTerminalModes();

// Shows what the screen still owes the terminal and gives the terminal back:
// the held console restored and released, held modes put back.
void restoreTerminal();

// Holds a console for the lifetime of the guard and restores it on leaving
// the scope, whichever way that happens.
class TerminalGuard {
 public:
  explicit TerminalGuard(platform::TerminalConsole& console) { holdTerminal(&console); }
  ~TerminalGuard() { restoreTerminal(); }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
};

}  // namespace kavrin::frontend
