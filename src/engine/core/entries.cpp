/*
 * Entry calls here report zero or do nothing to the workspace, while leave and abandonCommand
 * throw std::logic_error, so control never comes back from them normally.
 */
#include "engine/core/entries.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
uint16_t runEntry(Workspace& w, EngineEntry entry) { return {}; }
void engineInit(Workspace& w) {}
void engineReset(Workspace& w) {}
int16_t engineRun(Workspace& w) { return {}; }
void leave(Workspace& w, int16_t exitCode) { throw std::logic_error("leave"); }
void abandonCommand() { throw std::logic_error("abandonCommand"); }
void Quit(Workspace& w) {}

}  // namespace kavrin::engine
