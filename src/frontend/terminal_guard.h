// Gives the terminal back on every way out of a program: a normal return,
// exit(), an uncaught exception and every signal that ends a process (those
// through the signal relay, which gives back every held terminal). Any
// program on the terminal console uses it.
#pragma once

#include "platform/terminal_console.h"

namespace kavrin::frontend {

// Installs the signal relay and the exit and terminate hooks once; later
// calls do nothing.
void installTerminalHooks();

// Shows what the screen still owes the terminal and gives the terminal back:
// the console held by a TerminalGuard restored and released.
void restoreTerminal();

// Holds a console for the lifetime of the guard and restores it on leaving
// the scope, whichever way that happens.
class TerminalGuard {
 public:
  explicit TerminalGuard(platform::TerminalConsole& console);
  ~TerminalGuard() { restoreTerminal(); }
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
};

// Ends the program for an ending signal that came and was not taken up, as
// the signal itself would have ended it; returns when none came.
void endIfSignalled();

}  // namespace kavrin::frontend
