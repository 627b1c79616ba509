/*
 * Waits by looking for a key every 5 ms; one already there counts even with timeout 0.
 */
#include "platform/pc_console.h"

#include <chrono>
#include <thread>

namespace kavrin::platform {

bool PcConsole::waitForKeystroke(int timeoutMs) {
  present();
  for (int waited = 0; !keystrokeWaiting(); waited += 5) {
    if (waited >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace kavrin::platform
