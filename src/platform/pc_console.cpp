#include "platform/pc_console.h"

#include <cassert>

namespace kavrin::platform {

namespace {
PcConsole* g_console = nullptr;
}

PcConsole& console() {
  assert(g_console != nullptr && "no console installed");
  return *g_console;
}

void installConsole(PcConsole* c) { g_console = c; }

bool consoleInstalled() { return g_console != nullptr; }

}  // namespace kavrin::platform
