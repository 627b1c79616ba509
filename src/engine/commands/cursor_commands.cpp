#include "engine/commands/cursor_commands.h"

#include <algorithm>
#include <optional>

#include "engine/commands/block_marks.h"
#include "engine/screen/window.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// A page: as many lines as there are cursor rows.
int pageLines(const Workspace& w) {
  return w.winRows - 1;
}

// Goes `count` lines down (or up) from `from`, stopping on the last (first)
// line of the text. `lastFound` tells whether the last step found a line.
TextPos linesDown(Workspace& w, TextPos from, int count, bool* lastFound = nullptr) {
  bool found = false;
  for (int i = 0; i < count; ++i) {
    auto next = nextLineStart(w, from);
    found = next.has_value();
    if (!found) break;
    from = *next;
  }
  if (lastFound) *lastFound = found;
  return from;
}

TextPos linesUp(Workspace& w, TextPos from, int count) {
  for (int i = 0; i < count; ++i) {
    auto prev = prevLineStart(w, from);
    if (!prev) break;
    from = *prev;
  }
  return from;
}

// Makes another line current for a word step: the view follows without the
// cursor row being drawn unless the refresh would reach it.
void wordStepTo(Workspace& w, TextPos line) {
  w.lineStart = line;
  w.redrawCursorRow = false;
  trackLine(w);
  ensureLineLoaded(w);
}

// The column after the line's last non-blank. The cursor's last column is
// 248: a line whose content reaches further (one too long to split) ends
// there.
LineCol lineEndColumn(const Workspace& w) {
  return std::min<LineCol>(lastNonBlank(w) + 1, kLineUsable);
}

}  // namespace

void stepToLine(Workspace& w, TextPos start) {
  w.lineStart = start;
  w.redrawCursorRow = false;
  w.lineStepMove = true;
  trackLine(w);
  w.lineStepMove = false;
  ensureLineLoaded(w);
}

void CharLeft(Workspace& w) {
  LineCol q = w.cursorPtr - 1;
  if (q < 0) return;
  while (q > 0 && w.lineBuffer[q] == kFiller) --q;  // over filler onto its TAB
  w.cursorPtr = q;
  trackColumn(w, q);
}

void CharRight(Workspace& w) {
  LineCol q = w.cursorPtr + 1;
  if (q > kLineUsable) return;
  w.cursorPtr = q;
  trackColumn(w, q);
}

void WordLeft(Workspace& w) {
  LineCol q = w.cursorPtr - 1;
  while (q >= 0 && isDelimiter(w, w.lineBuffer[q])) --q;
  if (q >= 0) {
    while (q > 0 && !isDelimiter(w, w.lineBuffer[q - 1])) --q;
    w.cursorPtr = q;
    trackColumn(w, q);
    return;
  }
  // Nothing but delimiters before the cursor: to the end of the line above.
  if (!prevLineStart(w, w.lineStart)) {
    trackColumn(w, w.cursorPtr);
    return;
  }
  storeLine(w);
  wordStepTo(w, *prevLineStart(w, w.lineStart));
  w.cursorPtr = lineEndColumn(w);
  trackColumn(w, w.cursorPtr);
}

void WordRight(Workspace& w) {
  w.wordPastEnd = w.cursorPtr > lastNonBlank(w);
  LineCol q = w.cursorPtr;
  // Skip the rest of the word under the cursor.
  while (q < kLineUsable && !isDelimiter(w, w.lineBuffer[q])) ++q;
  bool nextLine = q >= kLineUsable;
  for (;;) {
    if (!nextLine) {
      // Skip the delimiters up to the next word.
      ++q;
      while (q < kLineUsable && isDelimiter(w, w.lineBuffer[q])) ++q;
      if (q < kLineUsable) {
        w.cursorPtr = q;
        trackColumn(w, q);
        return;
      }
      if (!w.wordPastEnd) {
        w.cursorPtr = lineEndColumn(w);
        trackColumn(w, w.cursorPtr);
        return;
      }
    }
    // On to the next line, passing over lines that hold no word.
    if (!nextLineStart(w, w.lineStart)) {
      trackColumn(w, w.cursorPtr);
      return;
    }
    storeLine(w);
    wordStepTo(w, *nextLineStart(w, w.lineStart));
    w.cursorPtr = 0;
    if (!isDelimiter(w, w.lineBuffer[0])) {
      trackColumn(w, 0);
      return;
    }
    q = 0;
    nextLine = false;
  }
}

void LineUp(Workspace& w) {
  auto prev = prevLineStart(w, w.lineStart);
  if (!prev) return;
  storeLine(w);  // the line above lies before the stored line and stays put
  stepToLine(w, *prev);
}

void LineDown(Workspace& w) {
  if (!nextLineStart(w, w.lineStart)) return;
  storeLine(w);
  stepToLine(w, *nextLineStart(w, w.lineStart));
}

void ScrollUp(Workspace& w) {
  if (w.topLine == w.textStart()) return;
  storeLine(w);
  // The cursor line is found again by its row: storing the line scrolled in
  // above may drop trailing blanks and move every line below it.
  int n = w.cursorRow - 1;
  int fromNewTop = (n == w.winRows - 2) ? n : n + 1;  // on the lowest cursor row: one line up
  stepToLine(w, linesUp(w, w.topLine, 1));
  storeLine(w);
  stepToLine(w, linesDown(w, w.topLine, fromNewTop));
}

void ScrollDown(Workspace& w) {
  storeLine(w);
  TextPos L = w.lineStart;
  bool found = false;
  TextPos below = linesDown(w, w.topLine, pageLines(w), &found);
  stepToLine(w, below);
  storeLine(w);
  if (!found || !(L < w.topLine)) {
    stepToLine(w, L);
  } else {
    stepToLine(w, linesDown(w, L, 1));  // L scrolled out: the new top line
  }
}

void PageDown(Workspace& w) {
  storeLine(w);
  w.topLine = linesDown(w, w.topLine, pageLines(w));
  w.lineStart = linesDown(w, w.lineStart, pageLines(w));
  trackLine(w);
  markAllRows(w);
  // Loaded here, not left to the command loop, so that the loop's step off
  // TAB filler looks at the new line.
  ensureLineLoaded(w);
}

void PageUp(Workspace& w) {
  storeLine(w);
  w.topLine = linesUp(w, w.topLine, pageLines(w));
  w.lineStart = linesUp(w, w.lineStart, pageLines(w));
  trackLine(w);
  markAllRows(w);
  ensureLineLoaded(w);
}

void LineStart(Workspace& w) {
  w.cursorPtr = 0;
  trackColumn(w, 0);
}

void LineEnd(Workspace& w) {
  w.cursorPtr = lineEndColumn(w);
  trackColumn(w, w.cursorPtr);
}

void WindowTop(Workspace& w) {
  if (w.topLine == w.lineStart) return;
  storeLine(w);
  stepToLine(w, w.topLine);
}

void WindowBottom(Workspace& w) {
  storeLine(w);
  stepToLine(w, linesDown(w, w.topLine, w.winRows - 2));
}

void FileStart(Workspace& w) {
  if (w.topLine != w.textStart()) markAllRows(w);
  storeLine(w);
  w.lineStart = w.topLine = w.textStart();
  trackLine(w);
  ensureLineLoaded(w);
  w.cursorPtr = 0;
  trackColumn(w, 0);
}

void FileEnd(Workspace& w) {
  storeLine(w);
  gotoTextPos(w, w.textEnd());
}

void GotoPrevPos(Workspace& w) {
  storeLine(w);
  // The saved line start follows the text; taking its line start again keeps
  // it on a line start should edits have moved it into a line.
  w.lineStart = lineStartOf(w, clampToText(w, w.prevCmdLineStart));
  w.cursorPtr = std::clamp<LineCol>(w.prevCmdCursorPtr, 0, kLineUsable);
  trackColumn(w, w.cursorPtr);
  trackLine(w);
  ensureLineLoaded(w);
}

void MarkWord(Workspace& w) {
  WordRight(w);
  WordLeft(w);
  while (w.cursorPtr < kLineUsable && !isDelimiter(w, w.lineBuffer[w.cursorPtr])) ++w.cursorPtr;
  trackColumn(w, w.cursorPtr);
  BlockEnd(w);
  WordLeft(w);
  BlockBegin(w);
}

}  // namespace kavrin::engine
