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

void setTextNulBit(uint8_t* nuls, LineCol q, bool on) {
  const auto bit = static_cast<uint8_t>(1u << (q % 8));
  nuls[q / 8] = static_cast<uint8_t>(on ? (nuls[q / 8] | bit) : (nuls[q / 8] & ~bit));
}
bool textNulBit(const uint8_t* nuls, LineCol q) {
  return nuls[q / 8] >> (q % 8) & 1;
}
// True when some position holds a NUL from the text (most lines hold none,
// and their edits leave the marks alone).
bool anyTextNul(const Workspace& w) {
  return std::ranges::any_of(w.lineTextNuls, [](uint8_t b) { return b != 0; });
}

// Opens one column at q (bytes q..246 move to q+1..247; 247 is lost, 248
// becomes blank) without touching the marks. Position q holds no NUL from
// the text until the caller says so.
void openColumn(Workspace& w, LineCol q) {
  if (q < kLineUsable - 1)
    std::memmove(&w.lineBuffer[q + 1], &w.lineBuffer[q], static_cast<size_t>(kLineUsable - 1 - q));
  w.lineBuffer[kLineUsable] = ' ';
  if (!anyTextNul(w)) return;
  for (LineCol p = kLineUsable - 1; p > q; --p)
    setTextNulBit(w.lineTextNuls, p, textNulBit(w.lineTextNuls, p - 1));
  if (q < kLineBufferSize) setTextNulBit(w.lineTextNuls, q, false);
  setTextNulBit(w.lineTextNuls, kLineUsable, false);
}

// True when columns before E hold a CR, an LF or a NUL from the text: the
// row drawn from the text shows them otherwise than the LineBuffer's row.
bool showsDifferentlyFromText(const Workspace& w, LineCol end) {
  for (LineCol q = 0; q < end && q < kLineBufferSize; ++q) {
    uint8_t b = w.lineBuffer[q];
    if (b == kCR || b == kLF || isTextNul(w, q)) return true;
  }
  return false;
}

enum class LoadEnd { kFits, kOverLong };

// How loading lays the line at lineStart out in LineBuffer columns.
struct LineLayout {
  LoadEnd end = LoadEnd::kFits;
  TextPos after;       // the text position after the loaded bytes
  int textLen = 0;     // the loaded bytes, the CR included
  LineCol filled = 0;  // the first position after them
};

// Lays the line at lineStart out into `cols` (250 columns, blanks after the
// loaded bytes) and `nuls` (the NULs read from the text), as loading does,
// in a text that ends at `end`; atByte(t, q) is called before the byte at t
// is laid out in column q. The walk stops when the 250 columns run out; a
// line whose content is wider than the 248 usable columns is over-long, also
// when no CR ends it.
template <class AtByte>
LineLayout layOutLine(const Workspace& w, TextPos end, uint8_t* cols, uint8_t* nuls,
                      AtByte atByte) {
  LineLayout out;
  std::memset(nuls, 0, sizeof w.lineTextNuls);
  int room = kLineBufferSize;
  TextPos t = w.lineStart;
  LineCol q = 0;
  bool endsWithCR = false;
  while (t < end) {
    atByte(t, q);
    uint8_t b = w.at(t);
    if (b == kLF) break;
    if (b == kFiller) setTextNulBit(nuls, q, true);
    cols[q++] = (b == kCR) ? ' ' : b;
    ++out.textLen;
    ++t;
    if (--room == 0) {
      out.end = LoadEnd::kOverLong;
      break;
    }
    if (b == kCR) {
      endsWithCR = true;
      break;
    }
    if (b == kTAB) {
      int filler = fillerAfterTab(q - 1);
      for (int i = 0; i < filler && room > 0; ++i, --room) cols[q++] = kFiller;
      if (room == 0) {
        out.end = LoadEnd::kOverLong;
        break;
      }
    }
  }
  if (q - (endsWithCR ? 1 : 0) > kLineUsable) out.end = LoadEnd::kOverLong;
  std::memset(&cols[q], ' ', static_cast<size_t>(kLineBufferSize - q));
  out.after = t;
  out.filled = q;
  return out;
}

// Fills the LineBuffer from the text at lineStart; stops when the 250
// columns run out.
LoadEnd fillFromText(Workspace& w, LineCol* filled = nullptr) {
  w.lineFlags |= lineflag::kLoaded;
  w.lineFlags &= static_cast<uint8_t>(~lineflag::kEdited);
  w.lineBlockBegin = kMarkBeforeLine;
  w.lineBlockEnd = kMarkBeforeLine;
  w.lineMarkFlags = 0;
  const TextPos begin = w.params.blockBegin, blockEnd = w.params.blockEnd;
  const LineLayout laid =
      layOutLine(w, w.params.textEnd, w.lineBuffer, w.lineTextNuls, [&](TextPos t, LineCol q) {
        if (t == begin) {
          w.lineBlockBegin = static_cast<LineMark>(q);
          w.lineMarkFlags |= linemark::kBeginInLine;
        }
        if (t == blockEnd) {
          w.lineBlockEnd = static_cast<LineMark>(q);
          w.lineMarkFlags |= linemark::kEndInLine;
        }
      });
  w.lineTextLen = static_cast<uint8_t>(laid.textLen);
  const TextPos t = laid.after;
  // A mark on the byte after the line's CR (normally its LF) lies after the
  // line: the CR is inside a block that ends there, as the text row shows.
  if (!(w.lineMarkFlags & linemark::kEndInLine) && w.blockEnd() >= t)
    w.lineBlockEnd = kMarkAfterLine;
  if (!(w.lineMarkFlags & linemark::kBeginInLine) && w.blockBegin() >= t)
    w.lineBlockBegin = kMarkAfterLine;
  if (filled) *filled = laid.filled;
  return laid.end;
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

// True when the LineBuffer holds the line as loading lays it out from the
// text that ends at `end`; `filled` is then the first position after the
// loaded bytes.
bool holdsLoadedLine(const Workspace& w, TextPos end, LineCol* filled) {
  uint8_t cols[kLineBufferSize];
  uint8_t nuls[sizeof w.lineTextNuls];
  const LineLayout laid = layOutLine(w, end, cols, nuls, [](TextPos, LineCol) {});
  *filled = laid.filled;
  if (laid.textLen != w.lineTextLen || std::memcmp(cols, w.lineBuffer, sizeof cols) != 0)
    return false;
  for (LineCol q = 0; q < kLineBufferSize; ++q)
    if (cols[q] == kFiller && textNulBit(nuls, q) != isTextNul(w, q)) return false;
  return true;
}

// Ends a loaded line that was not edited: the text keeps it as it is; the
// in-line marks go back to the bytes of their columns (a mark beyond the
// line's content to its CR, or to its LF when a bare LF ends it). `filled`
// is the first position after the loaded bytes.
void leaveUnedited(Workspace& w, LineCol filled) {
  const int n = w.lineTextLen;
  const bool endsWithCR = n > 0 && w.at(w.lineStart + n - 1) == kCR;
  const int content = n - (endsWithCR ? 1 : 0);
  auto textPosOf = [&](LineMark m) { return w.lineStart + std::min(bytesBefore(w, m), content); };
  if (markInLine(w, linemark::kBeginInLine)) w.blockBegin() = textPosOf(w.lineBlockBegin);
  if (markInLine(w, linemark::kEndInLine)) w.blockEnd() = textPosOf(w.lineBlockEnd);
  w.lineFlags &= static_cast<uint8_t>(~(lineflag::kLoaded | lineflag::kEdited));
  // The row was drawn from the LineBuffer; where the text's own row shows
  // the line otherwise, the rows from the cursor row on are drawn again.
  if (textRowDiffers(w, filled)) w.redrawFrom = std::min<uint8_t>(w.redrawFrom, w.cursorRow);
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
    ++w.splitLineCount;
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

bool lineEdited(const Workspace& w, TextPos textEnd) {
  if (!(w.lineFlags & lineflag::kLoaded) || (w.lineFlags & lineflag::kTruncated)) return false;
  LineCol filled = 0;
  return (w.lineFlags & lineflag::kEdited) || !holdsLoadedLine(w, textEnd, &filled);
}

void markLineEdited(Workspace& w) {
  if (w.lineFlags & lineflag::kLoaded) w.lineFlags |= lineflag::kEdited;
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
  LineCol filled = 0;
  if (!(w.lineFlags & lineflag::kEdited) && end == lastNonBlank(w) + 1 &&
      holdsLoadedLine(w, w.textEnd(), &filled)) {
    leaveUnedited(w, filled);
    return;
  }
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
  w.lineFlags &= static_cast<uint8_t>(~(lineflag::kLoaded | lineflag::kEdited));
  w.lineTextLen = static_cast<uint8_t>(n);
  // The row drawn from the buffer no longer shows the line as stored when a
  // CR or an LF was typed into it (the CR hides the rest of the line, the LF
  // starts a new line and moves the rows below down), when it holds a NUL
  // from the text (shown as a letter there) or when its blank tail changed:
  // the rows from the cursor row on are drawn again from the text.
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
    if (q < end && !isFiller(w, q)) ++out;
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
  if (!anyTextNul(w)) return;
  for (LineCol p = q; p < kLastCol; ++p)
    setTextNulBit(w.lineTextNuls, p, textNulBit(w.lineTextNuls, p + 1));
  setTextNulBit(w.lineTextNuls, kLastCol, false);
}

bool inTabSpan(const Workspace& w, LineCol q) {
  return walkTabSpans(w, q, [](LineCol) { return false; }) > q;
}

int bytesBefore(const Workspace& w, LineCol end) {
  int n = 0;
  for (LineCol q = 0; q < end; ++q)
    if (!isFiller(w, q)) ++n;
  return n;
}

int storedForm(const Workspace& w, LineCol end, uint8_t* out) {
  int n = 0;
  for (LineCol q = 0; q < end; ++q)
    if (!isFiller(w, q)) out[n++] = w.lineBuffer[q];
  out[n++] = kCR;
  return n;
}

bool entryFits(const Workspace& w, LineCol at, uint8_t byte, int count, bool replace) {
  // The blanks after the last non-blank move no content: both walks stop
  // there (or at `at`, where the entry goes).
  const LineCol last = lastNonBlank(w);
  // The line as reflowLine lays it out: filler recomputed, a NUL entered
  // dropped as filler, NULs from the text kept in a column each.
  LineCol col = 0, end = 0;
  auto place = [&](uint8_t b, bool filler) {
    if (filler) return;
    col = (b == kTAB) ? tabSpanEnd(col) + 1 : col + 1;
    if (b != ' ') end = col;
  };
  for (LineCol q = 0; q <= std::max(last, at); ++q) {
    if (q == at) {
      for (int i = 0; i < count; ++i) place(byte, byte == kFiller);
      if (replace) continue;
    }
    place(w.lineBuffer[q], isFiller(w, q));
  }
  if (end > kLineUsable) return false;
  if (replace) return true;
  // Before that, the opened columns: the columns before `at` as they stand
  // (a NUL entered, or one from the text, still takes its column), then the
  // entered bytes, then the rest of the content without its filler.
  int rest = 0;
  for (LineCol q = at; q <= last; ++q)
    if (!isFiller(w, q)) ++rest;
  return at + count + rest <= kLineUsable;
}

void freeColumnsAfter(Workspace& w, LineCol q, int count) {
  if (lastNonBlank(w) + count < kLineUsable) return;
  for (LineCol p = kLastCol; p > q; --p)
    if (isFiller(w, p)) removeLinePos(w, p);
}

void reflowLine(Workspace& w) {
  // A line without TABs and NULs is laid out already (the common case, at
  // every typed key); no position of it holds a NUL from the text.
  if (!std::memchr(w.lineBuffer, kFiller, kLineBufferSize) &&
      !std::memchr(w.lineBuffer, kTAB, kLineUsable + 1)) {
    std::memset(w.lineTextNuls, 0, sizeof w.lineTextNuls);
    drawCursorRowTail(w);
    return;
  }
  // The filler goes; NULs from the text stay, each in a column of its own.
  for (LineCol q = 0; q < kLineBufferSize;) {
    if (isFiller(w, q)) {
      removeLinePos(w, q);  // each removal brings a blank in at the end
    } else {
      if (w.lineBuffer[q] != kFiller) setTextNulBit(w.lineTextNuls, q, false);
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
  markLineEdited(w);
  storeLine(w);
  TextPos P = cursorTextPos(w);
  resizeText(w, P, +2);
  w.at(P) = kCR;
  w.at(P + 1) = kLF;
  // The first part is an edited line too: the blanks that stood before the
  // cursor are its trailing blanks.
  TextPos from = P;
  while (from > w.lineStart && w.at(from - 1) == ' ') --from;
  if (from < P) resizeText(w, from, -(P - from));
}

void joinNextLine(Workspace& w, LineCol end) {
  markLineEdited(w);
  // The line ends at the first LF after its loaded part: an LF typed into the
  // line (stored before its CR) starts a line of its own and is no joint.
  if (!nextLineStart(w, w.lineStart + w.lineTextLen)) {
    // The last line: nothing to join, and no blanks to keep up to `end`.
    storeLine(w);
    ensureLineLoaded(w);
    return;
  }
  storeLineTo(w, end);
  const TextPos stored = w.lineStart + w.lineTextLen;
  if (auto next = nextLineStart(w, stored)) {
    const TextPos lf = *next - 1;
    const TextPos joint = (lf > w.lineStart && w.at(lf - 1) == kCR) ? lf - 1 : lf;
    resizeText(w, joint, -(*next - joint));
    deleteCursorRowLine(w);
    // The cursor stands on the next line's first byte, in column `end`, also
    // when the joined line is over-long and loading it puts that byte in the
    // remainder.
    gotoTextPos(w, joint);
    // The joined line is an edited one: blanks it ends in (those kept up to
    // `end` before an empty line) go when it is stored.
    markLineEdited(w);
    return;
  }
  ensureLineLoaded(w);
}

}  // namespace kavrin::engine
