#include "frontend/front_end.h"

namespace kavrin::frontend {

int runFrontEnd(int, char**) { return 0; }

}  // namespace kavrin::frontend
