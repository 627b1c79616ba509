#include "engine/text/kept_positions.h"

#include "engine/commands/error_list.h"

namespace kavrin::engine {

namespace {

// One kept position after d bytes were opened (d > 0) or removed (d < 0) at P.
// A position inside a removed stretch is held at the removal point, so that
// no kept position ever lands before the text or in an earlier line.
void follow(TextPos& p, TextPos P, int d) {
  if (p <= P) return;
  if (d < 0 && static_cast<int>(p) - static_cast<int>(P) < -d) {
    p = P;
    return;
  }
  p = static_cast<TextPos>(p + d);
}

}  // namespace

void adjustPositions(Workspace& w, TextPos P, int d) {
  for (const KeptPosition& k : keptPositions(w)) follow(*k.pos, P, d);
  errorListUpkeep(w, P, d);
}

}  // namespace kavrin::engine
