#include "frontend/terminal_guard.h"

#include <cstdlib>
#include <exception>
#include <utility>

#include "platform/signal_relay.h"

namespace kavrin::frontend {

namespace {

platform::TerminalConsole* g_console = nullptr;

std::terminate_handler g_previousTerminate = nullptr;

void onTerminate() {
  // No drawing here: the terminal is given back as it stands. The abort
  // that follows rescues the text (a crash signal).
  if (platform::TerminalConsole* c = std::exchange(g_console, nullptr)) c->restore();
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

}  // namespace

void installTerminalHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  platform::installSignalRelay();
  std::atexit(restoreTerminal);
  g_previousTerminate = std::set_terminate(onTerminate);
}

TerminalGuard::TerminalGuard(platform::TerminalConsole& console) {
  g_console = &console;
}

void restoreTerminal() {
  if (platform::TerminalConsole* c = std::exchange(g_console, nullptr)) {
    c->present();
    c->restore();
  }
}

void endIfSignalled() {
  if (platform::endingPending()) platform::endAsSignal(platform::endingSignal());
}

}  // namespace kavrin::frontend
