// The platform reaching up to the front end and to kavrin-make.
#include "frontend/front_end.h"
#include <make/build_runner.h>
