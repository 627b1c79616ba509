#include "engine/text/line_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/screen/redraw.h"
#include "engine/text/change_history.h"
#include "engine/text/kept_positions.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

constexpr LineCol kSplitColumn = 242;
constexpr LineCol kLastCol = kLineBufferSize - 1;

bool markInLine(const Workspace& w, uint8_t bit) {
  return w.lineMarkFlags & bit;
}

// Moves the in-line marks (those in the line) that lie at or after `from`
// right by one, kept within the buffer.
void shiftMarksRight(Workspace& w, LineCol from) {
  if (markInLine(w, linemark::kBeginInLine) && w.lineBlockBegin >= from)
    w.lineBlockBegin = static_cast<LineMark>(std::min<int>(w.lineBlockBegin + 1, kLastCol));
  if (markInLine(w, linemark::kEndInLine) && w.lineBlockEnd >= from)
    w.lineBlockEnd = static_cast<LineMark>(std::min<int>(w.lineBlockEnd + 1, kLastCol));
}

// Opens one column at q (bytes q..246 move to q+1..247; 247 is lost, 248
// becomes blank) without touching the marks.
void openColumn(Workspace& w, LineCol q) {
  if (q < kLineUsable - 1)
    std::memmove(&w.lineBuffer[q + 1], &w.lineBuffer[q], static_cast<size_t>(kLineUsable - 1 - q));
  w.lineBuffer[kLineUsable] = ' ';
}

// True when columns before E hold a CR, an LF or a NUL that is not a TAB's
// filler.
bool showsDifferentlyFromText(const Workspace& w, LineCol end) {
  return walkTabSpans(w, end, [&](LineCol q) {
           uint8_t b = w.lineBuffer[q];
           return b == kCR || b == kLF || b == kFiller;
         }) < end;
}

enum class LoadEnd { kFits, kOverLong };

// Fills the LineBuffer from the text at lineStart; stops when the 250
// columns run out.
LoadEnd fillFromText(Workspace& w, LineCol* filled = nullptr) {
  w.lineFlags |= lineflag::kLoaded;
  w.lineTextLen = 0;
  w.lineBlockBegin = kMarkBeforeLine;
  w.lineBlockEnd = kMarkBeforeLine;
  w.lineMarkFlags = 0;
  int room = kLineBufferSize;
  TextPos t = w.lineStart;
  TextPos end = w.textEnd();
  LineCol q = 0;
  LoadEnd result = LoadEnd::kFits;
  while (t < end) {
    if (t == w.blockBegin()) {
      w.lineBlockBegin = static_cast<LineMark>(q);
      w.lineMarkFlags |= linemark::kBeginInLine;
    }
    if (t == w.blockEnd()) {
      w.lineBlockEnd = static_cast<LineMark>(q);
      w.lineMarkFlags |= linemark::kEndInLine;
    }
    uint8_t b = w.at(t);
    if (b == kLF) break;
    w.lineBuffer[q++] = (b == kCR) ? ' ' : b;
    ++w.lineTextLen;
    ++t;
    if (--room == 0) {
      result = LoadEnd::kOverLong;
      break;
    }
    if (b == kCR) break;
    if (b == kTAB) {
      int filler = fillerAfterTab(q - 1);
      for (int i = 0; i < filler && room > 0; ++i, --room) w.lineBuffer[q++] = kFiller;
      if (room == 0) {
        result = LoadEnd::kOverLong;
        break;
      }
    }
  }
  // A mark on the byte after the line's CR (normally its LF) lies after the
  // line: the CR is inside a block that ends there, as the text row shows.
  if (!(w.lineMarkFlags & linemark::kEndInLine) && w.blockEnd() >= t)
    w.lineBlockEnd = kMarkAfterLine;
  if (!(w.lineMarkFlags & linemark::kBeginInLine) && w.blockBegin() >= t)
    w.lineBlockBegin = kMarkAfterLine;
  std::memset(&w.lineBuffer[q], ' ', static_cast<size_t>(kLineBufferSize - q));
  if (filled) *filled = q;
  return result;
}

// True when the row drawn from the text for the line just loaded is not the
// row drawn from the LineBuffer, so that a row drawn earlier from the text
// must be drawn again: a NUL shows as "@" in the text and as a blank in the
// buffer; a row over a bare LF runs on into the next line; blanks before the
// CR are the row's tail in the buffer, so a shown block's mark among them
// changes their attribute. `filled` is the first position after the loaded
// bytes.
bool textRowDiffers(Workspace& w, LineCol filled) {
  int n = w.lineTextLen;
  for (int i = 0; i < n; ++i)
    if (w.at(w.lineStart + i) == kFiller) return true;
  TextPos after = w.lineStart + n;
  bool endsWithCR = n > 0 && w.at(after - 1) == kCR;
  if (!endsWithCR && after < w.textEnd() && w.at(after) == kLF) return true;
  if (!w.blockShown()) return false;
  LineCol shownEnd = static_cast<LineCol>(lastNonBlank(w) + 1);
  AttrIndex tail = storedLineAttr(w, shownEnd, shownEnd);
  for (LineCol q = shownEnd; q < filled && q < kLineBufferSize; ++q)
    if (storedLineAttr(w, q, kLineBufferSize) != tail) return true;
  return false;
}

}  // namespace

bool loadLine(Workspace& w) {
  w.lineFlags &= static_cast<uint8_t>(~lineflag::kTruncated);
  LineCol filled = 0;
  if (fillFromText(w, &filled) == LoadEnd::kOverLong) {
    showMessageAndWait(w, "Line too long - CR inserted");
    TextPos P = linePosToTextPos(w, kSplitColumn);
    if (w.textEnd().value() + 2 > w.spaceEnd().value()) {
      // No room for the line break: keep the line whole in the text and show
      // its first part without letting it be edited.
      w.lineFlags |= lineflag::kTruncated;
      markAllRows(w);
      w.redrawCursorRow = true;
      trackColumn(w, w.cursorPtr);
      return true;
    }
    {
      ForcedChange forced(w);
      resizeText(w, P, +2);
    }
    w.at(P) = kCR;
    w.at(P + 1) = kLF;
    followSplit(w, P);
    fillFromText(w);
    trackColumn(w, w.cursorPtr);
    markAllRows(w);
    w.redrawCursorRow = true;
    return true;
  }
  trackColumn(w, w.cursorPtr);
  bool drawNow = w.redrawCursorRow || w.redrawFrom <= w.cursorRow || textRowDiffers(w, filled);
  w.redrawCursorRow = true;
  return drawNow;
}

void ensureLineLoaded(Workspace& w) {
  if (w.lineFlags & lineflag::kLoaded) return;
  if (loadLine(w)) drawCursorRow(w);
}

LineCol lastNonBlank(const Workspace& w) {
  // Asked at every typed key, and most of a line is its trailing blanks:
  // eight of them are passed over at a time.
  static constexpr char kBlanks[] = "        ";
  LineCol q = kLastCol;
  while (q >= 7 && std::memcmp(&w.lineBuffer[q - 7], kBlanks, 8) == 0) q -= 8;
  while (q >= 0 && w.lineBuffer[q] == ' ') --q;
  return q;
}

void storeLine(Workspace& w) {
  storeLineTo(w, lastNonBlank(w) + 1);
}

void storeLineTo(Workspace& w, LineCol end) {
  if (!(w.lineFlags & lineflag::kLoaded)) return;
  noteLineStored(w);
  if (w.lineFlags & lineflag::kTruncated) {
    // Never edited (see setModified): the text still holds the whole line,
    // so a block mark set in it lands on the byte of its column.
    if (markInLine(w, linemark::kBeginInLine))
      w.blockBegin() = linePosToTextPos(w, w.lineBlockBegin);
    if (markInLine(w, linemark::kEndInLine)) w.blockEnd() = linePosToTextPos(w, w.lineBlockEnd);
    w.lineFlags &= static_cast<uint8_t>(~(lineflag::kLoaded | lineflag::kTruncated));
    return;
  }
  end = std::clamp<LineCol>(end, 0, kLineBufferSize);
  // The row drawn from the buffer shows the line as stored up to its last
  // non-blank; storing blanks beyond it (a block target, a join at the
  // cursor) changes the row when a shown block's mark lies among them.
  const LineCol shownEnd = static_cast<LineCol>(lastNonBlank(w) + 1);
  bool tailChanges = false;
  for (LineCol q = shownEnd; q <= end && q < kLineBufferSize && w.blockShown(); ++q)
    tailChanges = tailChanges || storedLineAttr(w, q, end) != storedLineAttr(w, shownEnd, shownEnd);
  uint8_t line[kLineBufferSize + 1];
  const int n = storedForm(w, end, line);
  if (n != w.lineTextLen || std::memcmp(line, &w.at(w.lineStart), static_cast<size_t>(n)) != 0)
    w.lineFlags |= lineflag::kStoreChanged;
  if (n != w.lineTextLen) {
    // Room is opened or closed where the line first differs from its stored
    // form, so that kept positions in the line before an edit (a marker, an
    // error place) stay on their bytes.
    int k = 0;
    int same = std::min<int>(n, w.lineTextLen);
    while (k < same && line[k] == w.at(w.lineStart + k)) ++k;
    resizeText(w, w.lineStart + k, n - w.lineTextLen);
  }
  // Marks beyond `end` are pulled back to it (a mark there ends on the CR); only
  // now, so that a store refused for lack of room leaves them alone.
  clampLineMarks(w, end);
  w.lineFlags &= static_cast<uint8_t>(~lineflag::kLoaded);
  // The row drawn from the buffer no longer shows the line as stored when a
  // CR, an LF or a NUL was typed into it (the CR hides the rest of the line,
  // the LF starts a new line and moves the rows below down, the NUL is
  // dropped) or when its blank tail changed: the rows from the cursor row on
  // are drawn again from the text.
  if (showsDifferentlyFromText(w, end)) {
    w.redrawFrom = std::min<uint8_t>(w.redrawFrom, w.cursorRow);
    w.shownLineStart = TextPos();  // an LF written over a byte adds a line without a resize
  } else if (tailChanges) {
    w.redrawFrom = std::min<uint8_t>(w.redrawFrom, w.cursorRow);
  }
  noteOverwrite(w, w.lineStart, line, n);
  std::memcpy(&w.at(w.lineStart), line, static_cast<size_t>(n));
  TextPos out = w.lineStart;
  for (LineCol q = 0; q <= end; ++q) {
    if (q == w.lineBlockBegin) w.blockBegin() = out;
    if (q == w.lineBlockEnd) w.blockEnd() = out;
    if (q < end && w.lineBuffer[q] != kFiller) ++out;
  }
}

void openLinePos(Workspace& w, LineCol q) {
  shiftMarksRight(w, q);
  openColumn(w, q);
}

void removeLinePos(Workspace& w, LineCol q) {
  if (markInLine(w, linemark::kBeginInLine) && w.lineBlockBegin > q) --w.lineBlockBegin;
  if (markInLine(w, linemark::kEndInLine) && w.lineBlockEnd > q) --w.lineBlockEnd;
  if (q < kLastCol)
    std::memmove(&w.lineBuffer[q], &w.lineBuffer[q + 1], static_cast<size_t>(kLastCol - q));
  w.lineBuffer[kLastCol] = ' ';
}

bool inTabSpan(const Workspace& w, LineCol q) {
  return walkTabSpans(w, q, [](LineCol) { return false; }) > q;
}

bool textNulBefore(const Workspace& w, LineCol end) {
  return walkTabSpans(w, end, [&](LineCol q) { return w.lineBuffer[q] == kFiller; }) < end;
}

int bytesBefore(const Workspace& w, LineCol end) {
  int n = 0;
  for (LineCol q = 0; q < end; ++q)
    if (w.lineBuffer[q] != kFiller) ++n;
  return n;
}

int storedForm(const Workspace& w, LineCol end, uint8_t* out) {
  int n = 0;
  for (LineCol q = 0; q < end; ++q)
    if (w.lineBuffer[q] != kFiller) out[n++] = w.lineBuffer[q];
  out[n++] = kCR;
  return n;
}

bool entryFits(const Workspace& w, LineCol at, uint8_t byte, int count, bool replace) {
  // The blanks after the last non-blank move no content: both walks stop
  // there (or at `at`, where the entry goes).
  const LineCol last = lastNonBlank(w);
  // The line as reflowLine lays it out: filler recomputed, NULs dropped.
  LineCol col = 0, end = 0;
  auto place = [&](uint8_t b) {
    if (b == kFiller) return;
    col = (b == kTAB) ? tabSpanEnd(col) + 1 : col + 1;
    if (b != ' ') end = col;
  };
  for (LineCol q = 0; q <= std::max(last, at); ++q) {
    if (q == at) {
      for (int i = 0; i < count; ++i) place(byte);
      if (replace) continue;
    }
    place(w.lineBuffer[q]);
  }
  if (end > kLineUsable) return false;
  if (replace) return true;
  // Before that, the opened columns: the columns before `at` as they stand
  // (a NUL entered, or one from the text, still takes its column), then the
  // entered bytes, then the rest of the content without its NULs.
  int rest = 0;
  for (LineCol q = at; q <= last; ++q)
    if (w.lineBuffer[q] != kFiller) ++rest;
  return at + count + rest <= kLineUsable;
}

void freeColumnsAfter(Workspace& w, LineCol q, int count) {
  if (lastNonBlank(w) + count < kLineUsable) return;
  for (LineCol p = kLastCol; p > q; --p)
    if (w.lineBuffer[p] == kFiller) removeLinePos(w, p);
}

void reflowLine(Workspace& w) {
  // A line without TABs and NULs is laid out already (the common case, at
  // every typed key).
  if (!std::memchr(w.lineBuffer, kFiller, kLineBufferSize) &&
      !std::memchr(w.lineBuffer, kTAB, kLineUsable + 1)) {
    drawCursorRowTail(w);
    return;
  }
  // NULs from the text before the cursor are dropped too: the cursor then
  // follows its byte and the whole row is drawn again.
  bool cursorShifts = textNulBefore(w, w.cursorPtr);
  int bytesBeforeCursor = cursorShifts ? bytesBefore(w, w.cursorPtr) : 0;
  for (LineCol q = 0; q < kLineBufferSize;) {
    if (w.lineBuffer[q] == kFiller) {
      removeLinePos(w, q);  // each removal brings a blank in at the end
    } else {
      ++q;
    }
  }
  for (LineCol c = 0; c < kLineUsable + 1; ++c) {
    if (w.lineBuffer[c] != kTAB) continue;
    int filler = fillerAfterTab(c);
    for (int i = 0; i < filler && c + 1 < kLineUsable; ++i) {
      // Marks after the TAB move with its filler; a mark on the TAB stays on
      // it (moving it would carry a block's end over the TAB, or its begin
      // past it, at any edit of the line).
      shiftMarksRight(w, static_cast<LineCol>(c + 1));
      openColumn(w, c + 1);
      if (c + 1 < kLineUsable) w.lineBuffer[c + 1] = kFiller;
    }
    c += filler;
  }
  if (cursorShifts) {
    LineCol q = 0;
    for (int seen = 0; q < kLineUsable; ++q) {
      if (w.lineBuffer[q] == kFiller) continue;
      if (seen++ == bytesBeforeCursor) break;
    }
    w.cursorPtr = q;
    trackColumn(w, q);
    drawCursorRow(w);
    return;
  }
  drawCursorRowTail(w);
}

AttrIndex storedLineAttr(const Workspace& w, LineCol q, LineCol end) {
  auto atEnd = [&](LineMark m, uint8_t bit) -> LineMark {
    return (markInLine(w, bit) && m > end) ? static_cast<LineMark>(end) : m;
  };
  LineMark b = atEnd(w.lineBlockBegin, linemark::kBeginInLine),
           e = atEnd(w.lineBlockEnd, linemark::kEndInLine);
  return (w.blockShown() && q >= b && q < e) ? kBlock : kNormal;
}

void clampLineMarks(Workspace& w, LineCol q) {
  if (markInLine(w, linemark::kBeginInLine) && w.lineBlockBegin > q)
    w.lineBlockBegin = static_cast<LineMark>(q);
  if (markInLine(w, linemark::kEndInLine) && w.lineBlockEnd > q)
    w.lineBlockEnd = static_cast<LineMark>(q);
}

void splitLineAtCursor(Workspace& w) {
  storeLine(w);
  TextPos P = cursorTextPos(w);
  resizeText(w, P, +2);
  w.at(P) = kCR;
  w.at(P + 1) = kLF;
}

void joinNextLine(Workspace& w, LineCol end) {
  storeLineTo(w, end);
  if (auto next = nextLineStart(w, w.lineStart)) {
    const TextPos joint = *next - 2;
    resizeText(w, joint, -2);
    deleteCursorRowLine(w);
    // The cursor stands on the next line's first byte, in column `end`, also
    // when the joined line is over-long and loading it puts that byte in the
    // remainder.
    gotoTextPos(w, joint);
    return;
  }
  ensureLineLoaded(w);
}

}  // namespace kavrin::engine
