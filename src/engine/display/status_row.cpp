#include "engine/display/status_row.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
void updateStatus(Workspace& w) {}
void printNumber(Workspace& w, uint16_t n) {}
void printNumberField(Workspace& w, uint16_t n, int width) {}
void showFileName(Workspace& w) {}

}  // namespace kavrin::engine
