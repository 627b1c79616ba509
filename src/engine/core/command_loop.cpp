/*
 * Gives the key-reading and command functions inert bodies: those that return a value yield a
 * value-initialised result and leave the workspace alone, while commandLoop throws
 * std::logic_error instead of looping.
 */
#include "engine/core/command_loop.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
bool keyAvailable(Workspace& w) { return {}; }
uint8_t getKey(Workspace& w) { return {}; }
CommandRead readCommand(Workspace& w) { return {}; }
KeyMatch matchKeys(const Workspace& w, const uint8_t* table) { return {}; }
uint8_t foldKey(uint8_t k) { return {}; }
bool echoPendingKeys(Workspace& w) { return {}; }
void checkInterrupt(Workspace& w, uint8_t key) {}
void commandLoop(Workspace& w) { throw std::logic_error("commandLoop"); }

}  // namespace kavrin::engine
