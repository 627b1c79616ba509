#include "frontend/terminal_guard.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>

namespace kavrin::frontend {

namespace {

// Written from the main flow only; read by the hooks, which may run inside a
// signal handler.
platform::TerminalConsole* volatile g_console = nullptr;
termios g_modes{};
volatile sig_atomic_t g_haveModes = 0;

// The signals whose default action ends the process.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT, SIGQUIT, SIGTERM, SIGABRT,
                                  SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGXCPU};

// Gives the terminal back without drawing: usable from a signal handler.
void restoreQuietly() {
  if (platform::TerminalConsole* c = g_console) {
    g_console = nullptr;
    c->restore();
  }
  if (g_haveModes) {
    g_haveModes = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
  }
}

void onEndingSignal(int sig) {
  restoreQuietly();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

std::terminate_handler g_previousTerminate = nullptr;

void onTerminate() {
  restoreQuietly();
  if (g_previousTerminate) g_previousTerminate();
  std::abort();
}

}  // namespace

void installTerminalHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(restoreTerminal);
  g_previousTerminate = std::set_terminate(onTerminate);
  for (int sig : kEndingSignals) {
    struct sigaction sa {};
    sa.sa_handler = onEndingSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(sig, &sa, nullptr);
  }
}

void holdTerminal(platform::TerminalConsole* console) {
  g_console = console;
}

void holdTerminalModes(const termios& modes) {
  g_modes = modes;
  g_haveModes = 1;
}

void releaseTerminalModes() {
  g_haveModes = 0;
}

void restoreTerminal() {
  if (platform::TerminalConsole* c = g_console) c->present();
  restoreQuietly();
}

}  // namespace kavrin::frontend
