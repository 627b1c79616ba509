#include "engine/text/text_store.h"

#include <algorithm>
#include <cstring>

#include "engine/screen/redraw.h"
#include "engine/text/change_history.h"
#include "engine/text/kept_positions.h"
#include "engine/text/line_buffer.h"

namespace kavrin::engine {

namespace {
constexpr int kLowSpace = 500;
}  // namespace

void resizeText(Workspace& w, TextPos where, int delta) {
  if (delta == 0) return;
  if (delta > 0) {
    const int newEnd = w.textEnd().value() + delta;
    if (newEnd > 0xFFFF || newEnd > w.spaceEnd().value()) failCommand(w, "ERROR: Out of space");
    const int left = w.spaceEnd().value() - newEnd;
    if (left < kLowSpace) holdMessage(w, "WARNING: ", static_cast<uint16_t>(left), " byte(s) left");
  }
  noteResize(w, where, delta);
  moveText(w, where, delta);
}

void moveText(Workspace& w, TextPos where, int delta) {
  if (delta == 0) return;
  TextPos end = w.textEnd();
  if (delta > 0) {
    // The LF at textEnd moves with the tail.
    std::memmove(&w.at(where + delta), &w.at(where), static_cast<size_t>(end - where + 1));
    w.textEnd() = end + delta;
  } else {
    int n = -delta;
    std::memmove(&w.at(where), &w.at(where + n), static_cast<size_t>(end - (where + n) + 1));
    w.textEnd() = end - n;
  }
  adjustPositions(w, where, delta);
  // The status row's line number was counted for shownLineStart: a change
  // before it can alter the count while the line start ends where it was
  // (two lines joined and as many bytes typed above), so it is counted again.
  if (where < w.shownLineStart) w.shownLineStart = TextPos();
}

std::optional<TextPos> nextLineStart(Workspace& w, TextPos s) {
  TextPos end = w.textEnd();
  if (s >= end) return std::nullopt;
  const void* lf = std::memchr(&w.at(s), kLF, static_cast<size_t>(end - s));
  if (!lf) return std::nullopt;
  return TextPos(static_cast<int>(static_cast<const uint8_t*>(lf) - w.bytes()) + 1);
}

std::optional<TextPos> prevLineStart(Workspace& w, TextPos s) {
  // Only the first line has none. A line start just after the text's first
  // byte follows a first line that is a bare LF (typed with ^P^J, or from the
  // file), and that line can be reached.
  if (s <= w.textStart()) return std::nullopt;
  return lineStartOf(w, s - 1);
}

TextPos lineStartOf(Workspace& w, TextPos t) {
  TextPos start = w.textStart();
  for (TextPos q = t; q > start; --q)
    if (w.at(q - 1) == kLF) return q;
  return start;
}

TextPos clampToText(Workspace& w, TextPos t) {
  return std::max(w.textStart(), std::min(t, w.textEnd() - 1));
}

void gotoTextPos(Workspace& w, TextPos t) {
  storeLine(w);
  t = clampToText(w, t);
  for (;;) {
    w.lineStart = lineStartOf(w, t);
    trackLine(w);
    const TextPos endBefore = w.textEnd();
    ensureLineLoaded(w);
    // Loading an over-long line splits it, the only way loading changes the
    // text: a CR LF goes in where the first part ends. When t's byte lay at
    // or behind that point, it now starts or stands in the remainder, the
    // next line, and the cursor goes there (the remainder may split again).
    if (w.textEnd() == endBefore) break;
    const TextPos cut = w.lineStart + w.lineTextLen - 1;
    if (t < cut) break;
    t += 2;
    // The first part was only loaded, never edited: the text holds it as it is.
    w.lineFlags &= static_cast<uint8_t>(~lineflag::kLoaded);
  }
  // The cursor goes just after the k bytes before t's, to the column of t's
  // byte (behind a TAB to its first filler column, which the command loop
  // steps past). Each column outside a TAB's span stands for one text byte,
  // a NUL from the text included: the line was just loaded, so its filler is
  // exact.
  const int k = t - w.lineStart;
  LineCol q = 0;
  if (k > 0) {
    int seen = 0;
    q = walkTabSpans(w, kLineUsable, [&](LineCol) { return ++seen == k; });
    q = std::min<LineCol>(q + (seen == k ? 1 : 0), kLineUsable);
  }
  w.cursorPtr = q;
  trackColumn(w, w.cursorPtr);
}

TextPos linePosToTextPos(Workspace& w, LineCol q) {
  return w.lineStart + bytesBefore(w, q);
}

TextPos cursorTextPos(Workspace& w) {
  return linePosToTextPos(w, std::min<LineCol>(lastNonBlank(w) + 1, w.cursorPtr));
}

void setModified(Workspace& w) {
  // The first part of an over-long line that could not be split (no room for
  // the line break) is shown but must not be edited: its rest still lies in
  // the text and a stored edit would cut the line apart.
  if ((w.lineFlags & lineflag::kLoaded) && (w.lineFlags & lineflag::kTruncated))
    failCommand(w, "ERROR: Out of space");
  // Every editing command comes here first: the loaded line is being edited.
  markLineEdited(w);
  w.params.modified |= 1;
}

bool isDelimiter(const Workspace& w, uint8_t b) {
  for (const uint8_t* p = w.delimiterSet; *p != 'A'; ++p)
    if (*p == b) return true;
  return false;
}

}  // namespace kavrin::engine
