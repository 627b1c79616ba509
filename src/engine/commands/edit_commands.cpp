#include "engine/commands/edit_commands.h"

#include <algorithm>
#include <cstring>

#include "engine/base/installation_area.h"
#include "engine/commands/cursor_commands.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/window.h"
#include "engine/text/change_history.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"
#include "platform/cp437.h"

namespace kavrin::engine {

namespace {

// Puts screen output and the delimiter set back however the space-filling
// Tab is left, so that an abandoned command cannot leave the screen dark.
class InvisibleMove {
 public:
  explicit InvisibleMove(Workspace& w) : w_(w), delimiters_(w.delimiterSet) {
    w.screenOutput = false;
  }
  ~InvisibleMove() {
    w_.delimiterSet = delimiters_;
    w_.screenOutput = true;
  }
  InvisibleMove(const InvisibleMove&) = delete;
  InvisibleMove& operator=(const InvisibleMove&) = delete;

 private:
  Workspace& w_;
  const uint8_t* delimiters_;
};

// The Tab that aligns the cursor with the next word of the line above, by
// inserting blanks (insert mode) or by moving (overwrite mode). Also the
// auto-indent of NewLine.
void spaceFillingTab(Workspace& w) {
  auto above = prevLineStart(w, w.lineStart);
  if (!above) return;
  // Stored while the screen is still on: an out-of-space message must show.
  storeLine(w);
  WinRow row = w.cursorRow;
  w.tabOrigin = w.cursorPtr;
  w.lineFlags &= static_cast<uint8_t>(~lineflag::kStoreChanged);
  {
    InvisibleMove invisible(w);
    // The lines from the one above down to this one are loaded and left
    // first: loading splits an over-long line before this line, which is
    // followed through the change of the text's end (they are not edited, so
    // leaving them writes nothing). WordRight then passes them unchanged, so
    // this line stays where it is found now (nextLineStart of the line above
    // is not it when that line was split).
    TextPos current = w.lineStart;
    for (TextPos p = *above; p < current;) {
      TextPos endBefore = w.textEnd();
      w.lineStart = p;
      loadLine(w);
      storeLine(w);
      current = current + (w.textEnd() - endBefore);
      auto next = nextLineStart(w, p);
      if (!next) break;
      p = *next;
    }
    w.lineStart = *above;
    loadLine(w);
    // Under the blank-only set a word is any run of non-blanks.
    w.delimiterSet = delimiterTable(w.setup.installArea) + kBlankOnlyDelimiterIndex;
    WordRight(w);
    w.lineStart = current;
    w.cursorRow = row;
    loadLine(w);
  }
  // Splitting an over-long line above added a line before this one: the
  // view follows it down (the split marked every row).
  trackLine(w);
  row = w.cursorRow;
  // Lines stored on the way (the line above, lines WordRight passed) are
  // drawn again when storing changed them.
  if (w.lineFlags & lineflag::kStoreChanged)
    w.redrawFrom = std::min<uint8_t>(w.redrawFrom, static_cast<uint8_t>(row > 1 ? row - 1 : 1));
  LineCol target = w.cursorPtr;
  if (w.insertMode() && target > w.tabOrigin) {
    if (!entryFits(w, w.tabOrigin, ' ', target - w.tabOrigin, false)) {
      // The blanks would push the end of the line off its last column: the
      // line keeps all it holds and the cursor stays.
      beep(w);
      w.cursorPtr = w.tabOrigin;
    } else {
      freeColumnsAfter(w, w.tabOrigin, target - w.tabOrigin);
      for (LineCol q = w.tabOrigin; q < target; ++q) {
        openLinePos(w, w.tabOrigin);
        w.lineBuffer[w.tabOrigin] = ' ';
      }
      // A TAB further on now starts in another column: its filler changes.
      reflowLine(w);
    }
  }
  trackColumn(w, w.cursorPtr);
  drawCursorRow(w);
}

// A text kept as bytes for its UTF-8 (more characters outside the PC set
// than its map holds) must stay valid UTF-8: a character of several bytes
// is deleted whole, and no edit goes inside one. True when position q of
// the LineBuffer lies inside such a character (on a continuation byte).
bool insideCharacter(const Workspace& w, LineCol q) {
  return w.fileForm.foreignUtf8 && q >= 0 && q < kLineBufferSize &&
         (w.lineBuffer[q] & 0xC0) == 0x80;
}

// The bytes of the character that starts at position q: all of a UTF-8
// sequence in such a text, else one.
int characterBytes(const Workspace& w, LineCol q) {
  if (!w.fileForm.foreignUtf8) return 1;
  const int n = platform::utf8SequenceLength(w.lineBuffer[q]);
  for (int i = 1; i < n; ++i)
    if (!insideCharacter(w, q + i)) return 1;
  return std::max(n, 1);
}

// Backspace at column 0: the line joins the end of the line above.
void joinWithLineAbove(Workspace& w) {
  if (!prevLineStart(w, w.lineStart)) return;
  LineUp(w);
  LineEnd(w);
  DeleteWord(w);
}

}  // namespace

bool splitsCharacter(Workspace& w) {
  if (!insideCharacter(w, w.cursorPtr)) return false;
  beep(w);
  return true;
}

void enterCharacter(Workspace& w, uint8_t c) {
  // In a file held byte for byte because it is UTF-8 with characters the PC
  // set lacks, a PC byte beyond ASCII would make the file invalid UTF-8.
  if (w.fileForm.refusesTyped(c)) {
    beep(w);
    return;
  }
  if (splitsCharacter(w)) return;
  setModified(w);
  // Refused, like a character at the last column, when the line's end would
  // be pushed off its last column (a full line, or a TAB widening before a
  // long rest): the line loses nothing.
  if (w.cursorPtr >= kLineUsable || !entryFits(w, w.cursorPtr, c, 1, !w.insertMode())) {
    beep(w);
    return;
  }
  if (w.insertMode()) {
    freeColumnsAfter(w, w.cursorPtr, 1);
    openLinePos(w, w.cursorPtr);
  }
  w.lineBuffer[w.cursorPtr] = c;
  reflowLine(w);
  ++w.cursorPtr;
  trackColumn(w, w.cursorPtr);
}

void LiteralChar(Workspace& w) {
  echoPendingKeys(w);
  uint8_t k = getKey(w);
  if (k == ' ') return;
  enterCharacter(w, k);
}

void NewLine(Workspace& w) {
  if (!w.insertMode()) {
    LineDown(w);
    LineStart(w);
    return;
  }
  if (splitsCharacter(w)) return;
  setModified(w);
  splitLineAtCursor(w);
  placeCursor(w, 0, w.cursorRow + 1);
  if (w.screenOutput) selectAttr(w, kNormal);
  insertScreenLine(w);
  ensureLineLoaded(w);
  storeLine(w);
  w.lineStart = *nextLineStart(w, w.lineStart);
  w.cursorPtr = 0;
  trackColumn(w, 0);
  trackLine(w);
  ensureLineLoaded(w);
  if (w.modeFlags() & mode::kAutoIndent) {
    uint8_t first = w.at(*prevLineStart(w, w.lineStart));
    if (first == ' ' || first == kFiller) spaceFillingTab(w);
  }
}

void InsertLine(Workspace& w) {
  if (splitsCharacter(w)) return;
  setModified(w);
  splitLineAtCursor(w);
  placeCursor(w, 0, w.cursorRow);
  if (w.screenOutput) selectAttr(w, kNormal);
  insertScreenLine(w);
  w.drawRow = static_cast<uint8_t>(w.cursorRow + 1);
  drawRowFromText(w, *nextLineStart(w, w.lineStart));
}

void DeleteToLineEnd(Workspace& w) {
  setModified(w);
  clampLineMarks(w, w.cursorPtr);
  if (w.cursorPtr < kLineBufferSize)
    std::memset(&w.lineBuffer[w.cursorPtr], ' ',
                static_cast<size_t>(kLineBufferSize - w.cursorPtr));
  reflowLine(w);
}

void DeleteLine(Workspace& w) {
  setModified(w);
  w.cursorPtr = 0;
  trackColumn(w, 0);
  DeleteToLineEnd(w);
  storeLine(w);
  if (auto next = nextLineStart(w, w.lineStart)) {
    // Everything up to the next line goes, bytes hidden behind a CR included.
    resizeText(w, w.lineStart, -(*next - w.lineStart));
    deleteCursorRowLine(w);
  }
  ensureLineLoaded(w);
}

void DeleteWord(Workspace& w) {
  if (splitsCharacter(w)) return;
  setModified(w);
  if (w.cursorPtr > lastNonBlank(w)) {
    joinNextLine(w, w.cursorPtr);
  } else {
    uint8_t b = w.lineBuffer[w.cursorPtr];
    if (b == ' ') {
      // A non-blank follows: the cursor lies within the content.
      while (w.lineBuffer[w.cursorPtr] == ' ') removeLinePos(w, w.cursorPtr);
    } else if (isDelimiter(w, b)) {
      removeLinePos(w, w.cursorPtr);
    } else {
      // Ends at a delimiter at the latest where the blanks after the content begin.
      while (!isDelimiter(w, w.lineBuffer[w.cursorPtr])) removeLinePos(w, w.cursorPtr);
    }
  }
  trackColumn(w, w.cursorPtr);
  reflowLine(w);
}

void DeleteChar(Workspace& w) {
  if (splitsCharacter(w)) return;
  setModified(w);
  for (int n = characterBytes(w, w.cursorPtr); n > 0; --n) removeLinePos(w, w.cursorPtr);
  trackColumn(w, w.cursorPtr);
  reflowLine(w);
}

void DeleteCharLeft(Workspace& w) {
  if (splitsCharacter(w)) return;
  setModified(w);
  LineCol q = w.cursorPtr - 1;
  // A TAB goes with its whole span: its filler first. A NUL read from the
  // text is a character of its own and goes alone.
  while (q >= 0 && w.lineBuffer[q] == kFiller && inTabSpan(w, q)) {
    removeLinePos(w, q);
    --q;
  }
  if (q < 0) {
    joinWithLineAbove(w);
    return;
  }
  // The last byte of a character of several bytes: the whole character goes.
  LineCol lead = q;
  while (insideCharacter(w, lead) && lead > 0 && q - lead < 3) --lead;
  if (lead < q && characterBytes(w, lead) == q - lead + 1) q = lead;
  w.cursorPtr = q;
  for (int n = characterBytes(w, q); n > 0; --n) removeLinePos(w, q);
  trackColumn(w, q);
  reflowLine(w);
}

void Tab(Workspace& w) {
  setModified(w);
  if (w.modeFlags() & mode::kTabMode) {
    enterCharacter(w, kTAB);
  } else {
    spaceFillingTab(w);
  }
}

void RestoreLine(Workspace& w) {
  setModified(w);
  // The text holds the line as it was when the cursor came to it, unless the
  // history wrote the edited line out since.
  if (w.history) w.history->restoreArrivedLine(w);
  if (loadLine(w)) drawCursorRow(w);
}

void ToggleInsert(Workspace& w) {
  w.modeFlags() ^= mode::kInsert;
  w.statusValid = false;
}

void ToggleAutoIndent(Workspace& w) {
  w.modeFlags() ^= mode::kAutoIndent;
  w.statusValid = false;
}

void ToggleTabMode(Workspace& w) {
  w.modeFlags() ^= mode::kTabMode;
  w.statusValid = false;
}

}  // namespace kavrin::engine
