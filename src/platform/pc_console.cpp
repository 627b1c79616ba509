/*
 * Holds a new display size back until takeResize hands it on, and polls for a keystroke in 5 ms
 * sleeps.
 */
#include "platform/pc_console.h"

#include <chrono>
#include <thread>

namespace kavrin::platform {

void PcConsole::displayResized(int cols, int rows) {
  displayCols_ = cols;
  displayRows_ = rows;
  resizePending_ = true;
}

void PcConsole::takeResize() {
  if (!resizePending_) return;
  // Cleared before the handler runs, so a resize reported from inside it stays pending.
  resizePending_ = false;
  if (resizeHandler_) resizeHandler_(displayCols_, displayRows_);
}

bool PcConsole::waitForKeystroke(int timeoutMs) {
  takeResize();
  present();
  for (int waited = 0; !keystrokeWaiting(); waited += 5) {
    if (waited >= timeoutMs) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace kavrin::platform
