#include "platform/pc_console.h"

#include <cassert>
#include <chrono>
#include <thread>

namespace kavrin::platform {

namespace {
PcConsole* g_console = nullptr;
}

bool PcConsole::waitForKeystroke(int timeoutMs) {
  present();
  for (int waited = 0; !keystrokeWaiting(); waited += 5) {
    if (waited >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

PcConsole& console() {
  assert(g_console != nullptr && "no console installed");
  return *g_console;
}

void installConsole(PcConsole* c) {
  g_console = c;
}

bool consoleInstalled() {
  return g_console != nullptr;
}

}  // namespace kavrin::platform
