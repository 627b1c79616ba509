// The call gate: every engine entry passes through it.
#pragma once

#include <cstdint>

#include "engine/loop/entries.h"

namespace kavrin::instance {

class EditorInstance;

// Carries the caller's record into the workspace, rebased, runs the entry and
// carries it back, also when the entry is left by an exception.
uint16_t CallEngine(EditorInstance& instance, engine::EngineEntry entry);

}  // namespace kavrin::instance
