#include "engine/text/kept_positions.h"

#include <algorithm>

#include "engine/base/error_record.h"

namespace kavrin::engine {

namespace {

// One kept position after `delta` bytes were opened (delta > 0) or removed
// (delta < 0) at `where`.
// A position inside a removed stretch is held at the removal point, so that
// no kept position ever lands before the text or in an earlier line.
void follow(TextPos& p, TextPos where, int delta) {
  if (p <= where) return;
  if (delta < 0 && p - where < -delta) {
    p = where;
    return;
  }
  p += delta;
}

// The caller's ErrorList follows the same way, as offsets from the text
// start. A place inside a removed stretch is held at the removal point, so
// the list stays in order and no place moves into the text before the cut.
void followErrorList(Workspace& w, TextPos where, int delta) {
  if (!w.params.errorList) return;
  int p = where - w.textStart();
  for (ErrorRecord r(w.params.errorList); r.isEntry(); r = r.next()) {
    int offset = r.textOffset();
    if (offset <= p) continue;
    offset = std::clamp(offset + delta, p, 0xFFFF);
    r.setTextOffset(static_cast<uint16_t>(offset));
  }
}

}  // namespace

void adjustPositions(Workspace& w, TextPos where, int delta) {
  for (const KeptPosition& k : keptPositions(w)) follow(*k.pos, where, delta);
  followErrorList(w, where, delta);
}

void followSplit(Workspace& w, TextPos at) {
  constexpr int kBreak = 2;
  if (w.blockEnd() == at && w.blockBegin() == at) w.blockEnd() += kBreak;
  if (w.blockBegin() == at) w.blockBegin() += kBreak;
  for (TextPos& m : w.placeMarkers)
    if (m == at) m += kBreak;
  if (!w.params.errorList) return;
  const int offset = at - w.textStart();
  for (ErrorRecord r(w.params.errorList); r.isEntry(); r = r.next())
    if (r.textOffset() == offset) r.setTextOffset(static_cast<uint16_t>(offset + kBreak));
}

}  // namespace kavrin::engine
