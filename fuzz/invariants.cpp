/*
 * Tests a running editor against the rules its state must keep and throws CheckFailure at the
 * first one broken. beforeRun notes the facts about the text that later tests compare with, so it
 * has to precede the run; check works inside the run and afterRun on what the caller gets back.
 * Within check, the tests of the text and the loaded line come first, because the later ones index
 * memory with the positions these have bounded. The view, screen and history tests need an idle
 * engine. The last two drive the engine itself, so they copy its state first and put it back
 * before reporting.
 */
#include "invariants.h"

#include <cstring>
#include <sstream>
#include <vector>

#include "engine/base/error_record.h"
#include "engine/screen/status_row.h"
#include "engine/screen/window.h"
#include "engine/text/change_history.h"
#include "engine/text/kept_positions.h"
#include "engine/text/line_buffer.h"
#include "platform/end_mark.h"
#include "support/text_pos_print.h"

namespace kavrin::fuzz {

namespace {

using engine::TextPos;
using engine::Workspace;

using engine::kCR;
using engine::kLF;
using engine::kTAB;

// Escapes the backslash too (as \x5C), so an escape in the output can't be confused with the same
// characters in the text.
std::string shown(const uint8_t* p, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = p[i];
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    }
  }
  return s;
}

// Runs on states already found broken, so the text at lineStart is read only if lineStart lies
// within the text, and then at most 120 bytes of it, cut at textEnd.
std::string stateOf(Workspace& w) {
  std::ostringstream s;
  s << "textStart " << w.textStart() << " textEnd " << w.textEnd() << " spaceEnd " << w.spaceEnd()
    << " lineStart " << w.lineStart << " topLine " << w.topLine << " cursorPtr " << w.cursorPtr
    << " cursorRow " << int(w.cursorRow) << " cursorCol " << int(w.cursorCol) << " scrollCol "
    << int(w.scrollCol) << " lineFlags " << int(w.lineFlags) << " lineTextLen "
    << int(w.lineTextLen) << " redrawFrom " << int(w.redrawFrom) << " statusValid "
    << int(w.statusValid) << " blockBegin " << w.params.blockBegin << " blockEnd "
    << w.params.blockEnd << " modeFlags " << w.params.modeFlags << "\n  LineBuffer: \""
    << shown(w.lineBuffer, static_cast<size_t>(engine::kLineBufferSize)) << "\"";
  TextPos from = w.lineStart;
  if (from >= w.textStart() && from <= w.textEnd()) {
    size_t n = std::min<size_t>(120, static_cast<size_t>(w.textEnd() - from));
    s << "\n  text at lineStart: \"" << shown(&w.at(from), n) << "\"";
  }
  return s.str();
}

// The test for textStart comes first: that position has no text byte before it to look at.
bool isLineStart(Workspace& w, TextPos p) {
  return p == w.textStart() || w.at(p - 1) == kLF;
}

}  // namespace

// The state is printed as it stands at this call, so a test that has changed the workspace must
// restore it before calling.
void InvariantChecker::fail(const std::string& what) {
  CheckFailure f(what + "\n  " + stateOf(ed_.workspace()));
  f.step = step_;
  throw f;
}

// The text is noted anew only while the history is empty; otherwise undoing still leads back to
// the text noted earlier. In the same way fullSinceCleared_ carries over from run to run until the
// history is empty again.
void InvariantChecker::beforeRun() {
  if (const engine::ChangeHistory* h = ed_.history(); h && h->empty()) {
    cleared_.assign(reinterpret_cast<const char*>(ed_.text()), ed_.params.textEnd.value());
    fullSinceCleared_ = false;
  }
  fullAtStart_ = ed_.params.textEnd == ed_.params.spaceEnd;
  fullSinceCleared_ = fullSinceCleared_ || fullAtStart_;
  mayPassSpaceEnd_ = fullAtStart_;
  // The caller's textEnd is a length without the closing CR, while in a run textEnd is a position
  // just past that CR. With textStart 10 and a length of 100, the text fills 10..109, the CR lies
  // at 110 and textEnd is 111.
  runStartEnd_ = ed_.params.textEnd + ed_.params.textStart.value() + 1;
}

void InvariantChecker::check(size_t step) {
  ++checks_;
  step_ = step;
  Workspace& w = ed_.workspace();
  checkText(w);
  checkLine(w);
  if (idle(w)) {
    checkLineBuffer(w);
    checkView(w);
    checkScreen(w);
    // Taking the whole history back and forth is slow: every 10th time.
    if (++idleChecks_ % 10 == 0) checkHistory(w);
  }
}

void InvariantChecker::checkHistory(Workspace& w) {
  engine::ChangeHistory* h = ed_.history();
  if (!h) return;
  // Undo stores the line first, which may need room the text lacks; a line
  // whose edits are not yet in the text waits for a later check.
  if ((w.lineFlags & engine::lineflag::kLoaded) && engine::lineEdited(w, w.textEnd())) {
    uint8_t form[engine::kLineBufferSize + 1];
    // Compares the line as it would be stored now with the bytes in the text; memcmp is reached
    // only when both lengths agree.
    int n = engine::storedForm(w, engine::lastNonBlank(w) + 1, form);
    if (n != w.lineTextLen || std::memcmp(form, &w.at(w.lineStart), static_cast<size_t>(n)) != 0)
      return;
  }
  // The 2 bytes beyond workspaceSize are copied as well, since the LF after a full text can lie
  // there.
  std::vector<uint8_t> block(w.bytes(), w.bytes() + ed_.params.workspaceSize + 2);
  std::vector<uint8_t> errors;
  if (w.params.errorList) {
    // Starts at 6 to take in the end record: two entries give 6 + 6 + 6 = 18 bytes.
    size_t n = 6;
    for (engine::ErrorRecord r(w.params.errorList); r.isEntry(); r = r.next()) n += 6;
    errors.assign(w.params.errorList, w.params.errorList + n);
  }
  // Undo and redo change the history object itself, so a copy is kept and assigned back whole.
  const engine::ChangeHistory saved = *h;
  auto text = [&w] {
    return std::string(reinterpret_cast<const char*>(&w.at(w.textStart())),
                       static_cast<size_t>(w.textEnd() - w.textStart()));
  };
  const std::string before = text();
  TextPos at;
  size_t undone = 0;
  while (h->undo(w, at)) {
    ++undone;
  }
  // With no step to undo, the engine's own changes (lines split on loading)
  // are still in the text.
  if (undone == 0) h->takeBackEnginesOwn(w);
  std::string problem;
  if (h->complete() && text() != cleared_ + "\r")
    problem = "undoing every step does not give the text as loaded: \"" +
              shown(reinterpret_cast<const uint8_t*>(text().data()), text().size()) + "\"";
  // The steps undone before the check stay undone.
  const size_t count = undone;
  // Counting down to 0 redoes no more steps than were undone here. If redo stops early, undone
  // stays above 0 and the next test reports it.
  while (problem.empty() && undone > 0 && h->redo(w, at)) {
    --undone;
  }
  // With count 0 the text may differ from before because takeBackEnginesOwn has changed it, and no
  // redo brings that back, so the comparison is left out.
  if (problem.empty() && count > 0 && (undone != 0 || text() != before))
    problem = "redoing every step does not give the text from before the undos: \"" +
              shown(reinterpret_cast<const uint8_t*>(text().data()), text().size()) + "\"";
  // Everything is put back before fail, so the message shows the state at the check and not one
  // halfway through the undos.
  std::memcpy(w.bytes(), block.data(), block.size());
  if (!errors.empty()) std::memcpy(w.params.errorList, errors.data(), errors.size());
  *h = saved;
  if (!problem.empty()) fail(problem);
}

void InvariantChecker::checkText(Workspace& w) {
  TextPos start = w.textStart(), end = w.textEnd(), space = w.spaceEnd();
  // Must hold before the next line reads the byte at textEnd - 1.
  if (end <= start) fail("textEnd is not past textStart");
  if (w.at(end - 1) != kCR) fail("the text does not end with its CR");
  if (w.at(end) != kLF) fail("the byte at textEnd is not the LF");
  // One byte is the most textEnd may ever pass by: with spaceEnd 500, 501 can be allowed but 502
  // fails in every case.
  if (end <= space) {
    mayPassSpaceEnd_ = false;
  } else if (!(end == space + 1 &&
               ((mayPassSpaceEnd_ && end == runStartEnd_) || fullSinceCleared_))) {
    fail("textEnd passed spaceEnd");
  }
  // A position equal to textEnd counts as inside.
  auto within = [&](TextPos p, const char* name) {
    if (p < start || p > end) fail(std::string(name) + " lies outside the text");
  };
  for (const engine::KeptPosition& k : engine::keptPositions(w)) {
    // The search range is 0 until a search within the block sets it.
    const bool searchRange = k.pos == &w.searchRangeStart || k.pos == &w.searchRangeEnd;
    if (searchRange && *k.pos == TextPos()) continue;
    within(*k.pos, k.name);
  }
  // At textEnd the byte before is the closing CR and not an LF, so a lineStart there would fail
  // the test and is left out of it.
  if (w.lineStart < end && !isLineStart(w, w.lineStart)) fail("lineStart is not a line start");
  // A write running just past the LineBuffer shows up here.
  if (w.lineBufferGuard[0] != kCR || w.lineBufferGuard[1] != kLF)
    fail("the LineBuffer guard is not CR LF");
}

void InvariantChecker::checkLine(Workspace& w) {
  if (!(w.lineFlags & engine::lineflag::kLoaded)) return;
  TextPos from = w.lineStart;
  // Bounds the loop below, which reads lineTextLen bytes from lineStart.
  if (from + w.lineTextLen > w.textEnd()) fail("the loaded line runs past the text");
  for (int i = 0; i < w.lineTextLen; ++i) {
    uint8_t b = w.at(static_cast<TextPos>(from + i));
    if (b == kLF) fail("the loaded part of the line holds an LF");
    // With lineTextLen 4, a CR may stand at index 3 but not at 0..2.
    if (b == kCR && i != w.lineTextLen - 1) fail("the loaded part of the line holds a CR inside");
  }
  // 248 itself is allowed: the cursor may stand just after the last usable position, 247.
  if (w.cursorPtr < 0 || w.cursorPtr > engine::kLineUsable) fail("cursorPtr lies outside 0..248");
}

// Maps the filler that the TABs call for, then compares each NUL in the buffer with that map and
// with the marks for NULs read from the text.
void InvariantChecker::checkLineBuffer(Workspace& w) {
  const bool truncated = w.lineFlags & engine::lineflag::kTruncated;
  const uint8_t* q = w.lineBuffer;
  if (!truncated && (q[engine::kLineUsable] != ' ' || q[engine::kLineUsable + 1] != ' '))
    fail("LineBuffer positions 248 and 249 are not blank");
  // Which positions are the filler of a TAB.
  bool filler[engine::kLineBufferSize] = {};
  // The first part of a line that could not be split holds 250 columns.
  const int used = truncated ? engine::kLineBufferSize : engine::kLineUsable;
  for (int t = 0; t < used; ++t) {
    if (q[t] != kTAB) continue;
    // A TAB at 3 needs filler at 4..7, and one at 7 needs none. The cut matters in a truncated
    // line, where a TAB at 248 would span to 255 but the buffer ends at 249.
    int last = std::min(engine::tabSpanEnd(t), used - 1);
    for (int p = t + 1; p <= last; ++p) {
      if (q[p] != 0) fail("a TAB lacks its filler at position " + std::to_string(p));
      filler[p] = true;
    }
  }
  // Tests both ways: no filler may carry the mark of a text NUL, and a NUL that is not filler must
  // carry it.
  for (int p = 0; p < engine::kLineBufferSize; ++p) {
    if (filler[p] && engine::isTextNul(w, p))
      fail("a TAB's filler is marked as a NUL from the text at position " + std::to_string(p));
    if (q[p] == 0 && !filler[p] && !engine::isTextNul(w, p))
      fail("filler outside a TAB's span at position " + std::to_string(p));
  }
  auto mark = [&](engine::LineMark m, int bit, const char* name) {
    if (w.lineMarkFlags & bit) {
      if (m < 0 || m >= engine::kLineBufferSize)
        fail(std::string(name) + " is flagged in the line but is no LineBuffer position");
    } else if (m != engine::kMarkBeforeLine && m != engine::kMarkAfterLine) {
      fail(std::string(name) + " is not flagged in the line but holds a LineBuffer position");
    }
  };
  mark(w.lineBlockBegin, engine::linemark::kBeginInLine, "lineBlockBegin");
  mark(w.lineBlockEnd, engine::linemark::kEndInLine, "lineBlockEnd");
}

// The demand for at least 2 rows belongs to checkView, whose range 1..winRows-1 would otherwise be
// empty. A redrawFrom beyond winRows means that no row waits to be redrawn.
bool InvariantChecker::idle(Workspace& w) const {
  return w.screenOutput && w.statusValid && w.echoWidth == 0 && w.redrawFrom > w.winRows &&
         (w.lineFlags & engine::lineflag::kLoaded) && w.shownLineStart == w.lineStart &&
         w.pendingScanCode == 0xFF && (!w.params.pendingKeys || w.params.pendingKeys[0] == 0) &&
         w.winRows >= 2 && !w.ownScreen;
}

void InvariantChecker::checkView(Workspace& w) {
  if (!isLineStart(w, w.topLine)) fail("topLine is not a line start");
  if (w.topLine > w.lineStart) fail("topLine lies after the cursor line");
  int lines = 0;
  for (TextPos p = w.topLine; p < w.lineStart; ++p)
    if (w.at(p) == kLF) ++lines;
  // The top line is row 1, so 4 LFs between topLine and lineStart put the cursor line on row 5.
  if (lines != w.cursorRow - 1)
    fail("the cursor line lies " + std::to_string(lines) + " lines below topLine, not cursorRow-1");
  if (w.cursorRow < 1 || w.cursorRow > w.winRows - 1) fail("cursorRow lies outside 1..winRows-1");
  if (w.cursorCol >= w.winCols) fail("cursorCol lies outside 0..winCols-1");
  if (w.scrollCol + w.cursorCol != w.cursorPtr) fail("scrollCol + cursorCol is not cursorPtr");
  // The index is in range because idle requires a loaded line, for which checkLine has already
  // bounded cursorPtr.
  if (w.lineBuffer[w.cursorPtr] == 0) fail("the cursor rests on filler");
  const platform::PcScreen& s = console_.screen();
  // cursorCol and cursorRow count from the window's origin; outLeft and outTop turn them into
  // screen positions.
  if (s.cursorCol() != w.outLeft + w.cursorCol || s.cursorRow() != w.outTop + w.cursorRow)
    fail("the screen cursor is not on the text cursor: screen (" + std::to_string(s.cursorCol()) +
         "," + std::to_string(s.cursorRow()) + ")");
}

void InvariantChecker::checkScreen(Workspace& w) {
  // A bare LF ends a line for the cursor but not for a row drawn from the
  // text, which runs on to the next CR: the rows then depend on the order in
  // which they were drawn (a fault of its own, kept in the regression
  // tests), so the comparison waits for a text without one.
  for (TextPos p = w.textStart(); p < w.textEnd(); ++p)
    if (w.at(p) == kLF && (p == w.textStart() || w.at(p - 1) != kCR)) return;
  ++screenChecks_;
  static Workspace saved;
  // Drawing changes the state record, beginning with the redraw marks set below, so the whole
  // record is copied byte for byte.
  std::memcpy(static_cast<void*>(&saved), &w, sizeof(Workspace));
  platform::PcScreen before = console_.screen();
  console_.setKeysLookAbsent(true);
  engine::markAllRows(w);
  w.statusValid = false;
  engine::refreshWindowAll(w);
  engine::drawCursorRow(w);
  engine::updateStatus(w);
  console_.setKeysLookAbsent(false);
  // Taken before the old screen is put back, as the comparison needs both pictures.
  platform::PcScreen redrawn = console_.screen();
  console_.screen() = before;
  std::memcpy(static_cast<void*>(&w), &saved, sizeof(Workspace));

  std::ostringstream diff;
  for (int r = 0; r < redrawn.rows(); ++r) {
    // Each differing row is reported once, with its first differing column; -1 means that the row
    // matches.
    int firstCol = -1;
    for (int c = 0; c < before.cols() && firstCol < 0; ++c)
      if (!(before.at(c, r) == redrawn.at(c, r))) firstCol = c;
    if (firstCol < 0) continue;
    diff << "\n  row " << r << " from column " << firstCol << " (attr "
         << int(before.at(firstCol, r).attr) << " shown, " << int(redrawn.at(firstCol, r).attr)
         << " redrawn)\n    shown:    \"" << before.rowText(r) << "\"\n    redrawn:  \""
         << redrawn.rowText(r) << "\"";
  }
  if (before.cursorCol() != redrawn.cursorCol() || before.cursorRow() != redrawn.cursorRow())
    diff << "\n  cursor shown at (" << before.cursorCol() << "," << before.cursorRow()
         << "), redrawn at (" << redrawn.cursorCol() << "," << redrawn.cursorRow() << ")";
  if (!diff.str().empty()) fail("the screen differs from a full redraw:" + diff.str());
}

// Here positions count from textStart, as the caller sees them, and the closing CR is no longer
// part of the text, so textEnd gets no allowance past spaceEnd. With textStart 10 and textEnd 100
// the mark must be at byte 110. Setting step_ to SIZE_MAX keeps a failure from being blamed on the
// last key checked.
void InvariantChecker::afterRun() {
  step_ = SIZE_MAX;
  const instance::EditorInstance& ed = ed_;
  const engine::EngineParams& p = ed.params;
  if (p.textEnd > p.spaceEnd) fail("after the run textEnd passes spaceEnd");
  if (ed_.params.textBase[p.textStart.value() + p.textEnd.value()] != platform::kEndMark)
    fail("after the run the byte at textEnd is not the end-of-file mark");
  if (p.blockBegin > p.textEnd || p.blockEnd > p.textEnd)
    fail("after the run a block mark lies outside the text");
}

}  // namespace kavrin::fuzz
