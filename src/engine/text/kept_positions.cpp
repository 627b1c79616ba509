#include "engine/text/kept_positions.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
void adjustPositions(Workspace& w, TextPos P, int d) {}

}  // namespace kavrin::engine
