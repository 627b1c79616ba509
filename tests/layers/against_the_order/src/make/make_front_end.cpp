// kavrin-make may use the front end, but not kavrin-keys.
#include "frontend/front_end.h"
#include "keys/key_file.h"
