// The call gate's helpers for the rest of the instance layer.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::instance {

// Makes `hook` the keyboard notification procedure of every instance and
// gives the trampoline that the engine calls in its place.
engine::KeyboardHook installKeyboardNotification(engine::KeyboardHook hook);

}  // namespace kavrin::instance
