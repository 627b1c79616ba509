// The key path: the caller's queued keys before the keyboard, matching of
// key sequences against the exit-key table and the two key tables, the echo
// of unfinished sequences, and the ^U interrupt. The command loop and the
// prompts read their keys through it.
#pragma once

#include <cstdint>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// True when a key byte can be had without waiting (queued or typed).
bool keyAvailable(Workspace& w);
// The next key byte: from the pending-key queue, else from the keyboard.
uint8_t getKey(Workspace& w);

// What readCommand found.
struct CommandRead {
  enum Kind { kCharacter, kNothing, kCommand } kind;
  uint8_t character;  // for kCharacter
  int command;        // for kCommand: 0 to 62
};
// Reads keys until they form a character, a command or nothing. May leave the
// run when an exit key matches.
CommandRead readCommand(Workspace& w);

struct KeyMatch {
  enum Kind { kNone, kPrefix, kExact } kind;
  int entry;
};
// Matches keySeq[0..keySeqLen) against one key table.
KeyMatch matchKeys(const Workspace& w, const uint8_t* table);
// Lower-case to upper-case, then letters to their control codes.
uint8_t foldKey(uint8_t k);
// Shows the unfinished sequence on the message row unless a key is waiting.
bool echoPendingKeys(Workspace& w);
// For ^U: shows "*** INTERRUPTED", waits for Esc and abandons the command.
void checkInterrupt(Workspace& w, uint8_t key);

}  // namespace kavrin::engine
