// The screen reaching up into the command loop.
#include "engine/loop/command_loop.h"
