// The states the engine keeps true between keys, checked from inside a run.
//
// At every check (a scripted action, which runs when the engine asks the
// console for a key):
// - the text ends with its CR and the LF lies at textEnd, just outside it;
// - textEnd <= spaceEnd, with one exception: a text loaded to fill the whole
//   area has textEnd = spaceEnd + 1 after the run start appends CR LF (the LF
//   lands in the block's spare bytes). No opening of room can succeed then,
//   so textEnd may stand at spaceEnd + 1 only while it has not moved since
//   the run start, or when Undo took the text back to such a full text
//   (a run since the history was last cleared started with one);
// - blockBegin, blockEnd, the four place markers, topLine, lineStart,
//   cmdLineStart and prevCmdLineStart lie in textStart..textEnd, and so do
//   searchRangeStart and searchRangeEnd once a search has set them (they are
//   0 until then); lineStart is the start of a line;
// - the two guard bytes after the LineBuffer hold CR LF;
// - while the line is loaded: its loaded part (lineTextLen bytes from
//   lineStart) lies in the text and holds no LF and a CR only as its last
//   byte; cursorPtr is 0..248.
//
// When the engine is idle at the top of its command loop (the window redraw
// and the status row have caught up, nothing is on the message row, no key
// is queued, no screen of a command's own such as the help covers the
// window), also:
// - in the loaded LineBuffer (an over-long line's message shows while the
//   buffer holds 250 columns, so these wait for the idle loop): positions 248 and 249 are blank
//   (except for the first part of an over-long line that could not be split); every TAB at position
//   t is followed by NUL filler up to the next multiple of 8 (cut at 248); a NUL outside every
//   TAB's filler is one the LineBuffer marks as read from the text (it occupies a column like
//   filler and is written back) and no filler is so marked; an in-line
//   block mark whose lineMarkFlags bit is set is a LineBuffer position, one whose bit is clear is
//   one of the two sentinels;
// - topLine is the start of a line, the cursor line lies cursorRow - 1 lines
//   below it, cursorRow is 1..winRows-1, cursorCol is 0..winCols-1 and
//   scrollCol + cursorCol = cursorPtr, which does not rest on filler;
// - while the text holds no bare LF (one without a CR before it), the
//   screen equals a full redraw: the state record and the screen are
//   saved, every row is marked, the status row invalidated, and
//   refreshWindowAll, drawCursorRow and updateStatus draw everything anew;
//   the cells (character and attribute) and the cursor must come out the
//   same; then the state record and the screen are put back, so that the
//   run goes on exactly as before.
// - now and then, while the line being edited holds nothing the text does
//   not: undoing every step of the change history gives the text as it was
//   when the history was last cleared (unless the bound dropped a step), and
//   redoing every step then gives the text from before the undos, byte for
//   byte; then the workspace, the caller's error list and the history are
//   put back as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "instance/editor_instance.h"
#include "support/memory_console.h"

namespace kavrin::fuzz {

// A broken invariant; the message says which and shows the state.
struct CheckFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
  size_t step = SIZE_MAX;  // the key after which it showed; SIZE_MAX: not at a key
};

class InvariantChecker {
 public:
  InvariantChecker(instance::EditorInstance& ed, platform::MemoryConsole& console)
      : ed_(ed), console_(console) {}

  // Before each Run: notes whether the loaded text fills the text area.
  void beforeRun();
  // A check point inside a run (from a scripted action), after key `step`
  // of the case.
  void check(size_t step);
  // After a Run returned: the end-of-file mark at textEnd, positions in the
  // text, textEnd within the area.
  void afterRun();

  uint64_t checks() const { return checks_; }
  uint64_t screenChecks() const { return screenChecks_; }

 private:
  void checkText(engine::Workspace& w);
  void checkLine(engine::Workspace& w);
  void checkLineBuffer(engine::Workspace& w);
  bool idle(engine::Workspace& w) const;
  void checkView(engine::Workspace& w);
  void checkScreen(engine::Workspace& w);
  void checkHistory(engine::Workspace& w);
  [[noreturn]] void fail(const std::string& what);

  instance::EditorInstance& ed_;
  platform::MemoryConsole& console_;
  bool fullAtStart_ = false;
  bool mayPassSpaceEnd_ = false;
  bool fullSinceCleared_ = false;
  engine::TextPos runStartEnd_;
  uint64_t checks_ = 0, screenChecks_ = 0, idleChecks_ = 0;
  // The text (as the caller sees it) when the history was last empty.
  std::string cleared_;
  size_t step_ = 0;
};

}  // namespace kavrin::fuzz
