#include "engine/text/kept_positions.h"

#include <algorithm>

#include "engine/base/error_record.h"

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

// The caller's ErrorList follows the same way, as offsets from the text
// start. A place inside a removed stretch is held at the removal point, so
// the list stays in order and no place moves into the text before the cut.
void followErrorList(Workspace& w, TextPos P, int d) {
  if (!w.params.errorList) return;
  int p = P - w.textStart();
  for (ErrorRecord r(w.params.errorList); r.isEntry(); r = r.next()) {
    int offset = r.textOffset();
    if (offset <= p) continue;
    offset = std::clamp(offset + d, p, 0xFFFF);
    r.setTextOffset(static_cast<uint16_t>(offset));
  }
}

}  // namespace

void adjustPositions(Workspace& w, TextPos P, int d) {
  for (const KeptPosition& k : keptPositions(w)) follow(*k.pos, P, d);
  followErrorList(w, P, d);
}

}  // namespace kavrin::engine
