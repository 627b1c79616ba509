// The text reaching past the redraw header into the window.
#include "engine/screen/window.h"
#include "engine/screen/redraw.h"
#include <string>
