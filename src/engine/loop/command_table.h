// The command table: each command's handler and name, found by its number
// through the installation area's handler table.
#pragma once

#include <cstdint>

#include "engine/base/command_numbers.h"
#include "engine/base/installation_area.h"
#include "engine/base/workspace.h"

namespace kavrin::engine {

using Handler = void (*)(Workspace&);

// The routine for a handler identity (as stored in the installation area);
// unknown identities give the routine that does nothing.
Handler routineFor(uint16_t handlerIdentity);
// The handler of command n through the installation area's handler table.
Handler handlerOf(int command);
// The command's name, as the command table lists it ("" out of range).
const char* commandName(int command);
// True for the commands that do nothing and have no key by default.
bool isUnassigned(int command);
// The default keys of command n, as the command table lists them.
KeySequence defaultPrimaryKey(int command);
KeySequence defaultSecondaryKey(int command);

// The routine of the unassigned commands.
void DoNothing(Workspace& w);

// The program's own installation area, in its initialised data, built from
// the command table and writable so that a patched image takes effect. Set-up
// hands its address to the engine through the workspace.
extern AreaBytes installationArea;

}  // namespace kavrin::engine
