// The screen reaching up into the command loop, once from src/ and once by
// a relative name.
#include "engine/loop/command_loop.h"
#include "../loop/command_table.h"
// A header beside the file is of its own layer.
#include "window.h"
