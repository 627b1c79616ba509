// The LineBuffer: the current line, one byte per screen column, a TAB followed
// by NUL filler up to the next multiple of 8, blanks after the content; and
// the primitives every editing command uses on it.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// A NUL in the LineBuffer: the filler after a TAB, or a NUL read from the
// text. Both take a column and the cursor does not stop on either; the
// LineBuffer marks which NULs came from the text (isTextNul), and those are
// written back when the line is stored, while filler is not.
inline constexpr uint8_t kFiller = 0x00;

// True when position q holds a NUL read from the text.
inline bool isTextNul(const Workspace& w, LineCol q) {
  return w.lineBuffer[q] == kFiller && (w.lineTextNuls[q / 8] >> (q % 8) & 1);
}
// True when position q holds a TAB's filler: a NUL not read from the text.
inline bool isFiller(const Workspace& w, LineCol q) {
  return w.lineBuffer[q] == kFiller && !isTextNul(w, q);
}

// The last column that a TAB standing in column c covers: tab stops are
// every 8 columns, so the next byte lands on a multiple of 8.
constexpr LineCol tabSpanEnd(LineCol c) {
  return c + 7 - c % 8;
}
// The filler bytes that follow a TAB in column c.
constexpr int fillerAfterTab(LineCol c) {
  return tabSpanEnd(c) - c;
}

// Walks the columns before `end` from column 0, taking each TAB together
// with its span: visit(q) is called for every column that lies in no TAB's
// span (a TAB's own column included) until it gives true. Gives the column
// where the walk stopped: that of the visit that gave true, otherwise the
// first column at or after `end` where a step begins (past `end` when `end`
// lies inside a TAB's span). The filler before the cursor is exact, since
// edits happen at the cursor.
template <class Visit>
LineCol walkTabSpans(const Workspace& w, LineCol end, Visit visit) {
  LineCol q = 0;
  for (; q < end; ++q) {
    if (visit(q)) return q;
    if (w.lineBuffer[q] == kTAB) q = tabSpanEnd(q);
  }
  return q;
}
// True when column q lies inside the span of a TAB before it.
bool inTabSpan(const Workspace& w, LineCol q);
// The number of text bytes that the columns before `end` stand for: every
// column but the filler.
int bytesBefore(const Workspace& w, LineCol end);
// The line as storing it up to column `end` writes it into the text: the
// bytes of the columns before `end` without the filler, then a CR. Gives the
// length, at most kLineBufferSize + 1.
int storedForm(const Workspace& w, LineCol end, uint8_t* out);

// True when storing the loaded line would write it back: it was edited, or
// the LineBuffer no longer holds what loading put there from the text that
// ends at `textEnd` (a workspace position, also between engine calls, when
// the parameter block holds offsets). A line the cursor only rested on keeps
// its bytes in the text as they are (trailing blanks, a bare LF). False when
// no line is loaded.
bool lineEdited(const Workspace& w, TextPos textEnd);
// Makes the loaded line count as edited, so that the next store writes it
// back (dropping its trailing blanks) even when its bytes are unchanged.
void markLineEdited(Workspace& w);

// True when `count` copies of `byte` entered at column `at` (in front of the
// byte there, or in its place when `replace`) push no content off the end of
// the line: neither the columns opened for them (with the filler after `at`
// removed first) nor the line as reflowLine then lays it out reach past the
// last usable column.
bool entryFits(const Workspace& w, LineCol at, uint8_t byte, int count, bool replace);

// Makes room for opening `count` columns at q in a line whose content would
// otherwise be pushed past the last usable column: the filler after q goes
// first, which reflowLine puts back. A line with room to spare is left as it
// is.
void freeColumnsAfter(Workspace& w, LineCol q, int count);

// Fills the LineBuffer from the text at lineStart (splitting an over-long
// line, one wider than 248 columns); true when the cursor row must be drawn
// now.
bool loadLine(Workspace& w);
// loadLine unless the line is loaded; draws the cursor row when asked.
void ensureLineLoaded(Workspace& w);
// Ends the loaded line: an edited line is written back without its trailing
// blanks (storeLineTo at the last non-blank); a line that was not edited is
// left in the text as it is and only its in-line marks are taken back.
void storeLine(Workspace& w);
// Writes the columns before `end` back into the text (nothing when not
// loaded); blanks before `end` are kept. A line that was not edited, stored
// up to its last non-blank, stays as it is (see storeLine).
void storeLineTo(Workspace& w, LineCol end);
// Last column that is not a blank; -1 when all are blanks.
LineCol lastNonBlank(const Workspace& w);
void openLinePos(Workspace& w, LineCol q);
void removeLinePos(Workspace& w, LineCol q);
// Recomputes the filler of the whole line, then redraws the cursor row tail.
void reflowLine(Workspace& w);
void clampLineMarks(Workspace& w, LineCol q);
// The attribute of LineBuffer position q in the row of the line stored up to
// `end`: in-line marks beyond `end` count at `end`, where the line's CR lands.
AttrIndex storedLineAttr(const Workspace& w, LineCol q, LineCol end);
// Stores the line as edited and breaks it at the cursor's text position; the
// first part keeps no blanks before the break.
void splitLineAtCursor(Workspace& w);
// Stores the line up to `end` as edited and removes the line break that ends
// it (the LF and a CR before it): the next line continues at column `end`.
void joinNextLine(Workspace& w, LineCol end);

}  // namespace kavrin::engine
