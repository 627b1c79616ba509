// The history of changes to the text, step by step, so that each step can be
// taken back (Undo) and made again (Redo). It lives outside the workspace, one
// per editor instance; the engine reaches it through Workspace::history and
// records into it at the few places where the text's bytes change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// What the command loop is about to do, for grouping changes into steps: a
// run of typing (typed characters, and the Backspaces and Dels among them) on
// one line is one step, a paste is one step, any other command is one, and
// Undo and Redo make none of their own.
enum class ActionKind : uint8_t { kTyping, kPaste, kCommand, kUndoRedo };

// A step is a list of changes in the order they were made. Each change says:
// at `pos` the text now holds `inText` bytes where it held the bytes kept
// with the change. Taking a change back swaps the two (the bytes in the text
// are kept instead), so that the same record makes it again. Room is opened
// and closed at `pos` both ways, so every kept position behind the change
// comes back to its byte; the positions that a removal pulls onto `pos` (they
// lay in the removed bytes or just behind them) are noted with the change and
// put back when the bytes come back, and so are the caller's error places.
//
// The line being edited lives in the LineBuffer and reaches the text only
// when it is stored. So that each step holds exactly its own changes, the
// line is written to the text at every step's end (kept loaded, as it is);
// RestoreLine then needs the line as it was when the cursor came to it, which
// is kept here.
//
// Invariant: applying the steps' changes backwards from the newest takes the
// text back to its state after the oldest step kept (or to the text as
// loaded, while no step was dropped); applying the redo steps forwards from
// the newest undone takes it to where the undos began.
class ChangeHistory {
 public:
  // The bounds: the oldest steps are dropped first once either is passed.
  static constexpr size_t kMaxSteps = 10000;
  static constexpr size_t kMaxBytes = size_t{1} << 20;

  // Forgets every step; the text as it is now counts as unchanged.
  void clear();
  // The text as it is now (the steps made so far) counts as unchanged, as
  // after a save.
  void markClean();

  // Before each action of the command loop: ends the open step (unless the
  // action goes on with it) and opens the next one.
  void beforeAction(Workspace& w, ActionKind kind);
  // Ends the open step and opens a new one for a command's next part (each
  // replacement answered Y).
  void beginStep(Workspace& w);
  // Ends the open step: the line is written to the text, and the step is
  // kept when it changed anything.
  void closeStep(Workspace& w);

  // Undo and Redo: take back the newest step, or make the newest undone step
  // again. False when there is none. On true, `at` is where the change was.
  bool undo(Workspace& w, TextPos& at);
  bool redo(Workspace& w, TextPos& at);

  // The recording hooks. `where`/`delta` as for resizeText, called after the
  // room check and before the bytes move; the `length` bytes `bytes` are
  // about to be written at `where` (only the ones that differ are kept).
  void resized(Workspace& w, TextPos where, int delta);
  void overwriting(Workspace& w, TextPos where, const uint8_t* bytes, int length);
  // The line is being stored for good (not written at a step's end).
  void lineStored();
  // Changes the engine makes on its own (an over-long line split on
  // loading) while this is above 0: they are kept out of a step of their own.
  int forced = 0;

  // RestoreLine: puts the line, as it was when the cursor came to it, back
  // into the text when a step's end wrote it there since.
  void restoreArrivedLine(Workspace& w);

  // Takes back the changes the engine made on its own since the newest step
  // (Undo takes them back with that step): for checks of the whole history.
  void takeBackEnginesOwn(Workspace& w);

  // Inspection, for tests and the fuzzers.
  size_t undoSteps() const { return undo_.size(); }
  size_t redoSteps() const { return redo_.size(); }
  // Bytes held, by the bound's count.
  size_t bytes() const { return bytes_; }
  // True while no step was dropped since clear(): undoing every step gives
  // the text as it was then.
  bool complete() const { return complete_; }
  // True when nothing was recorded since clear().
  bool empty() const {
    return undo_.empty() && redo_.empty() && forcedChanges_.changes.empty() &&
           open_.changes.empty();
  }
  // True when the text is as it was at clear() or markClean().
  bool atCleanPoint() const { return state() == clean_; }

 private:
  struct Step {
    std::vector<uint8_t> changes;  // the records, in the order made
    uint32_t serial = 0;
    // blockBegin and blockEnd where the step began and ended, which Undo and
    // Redo put back when nothing moved them since (a block command sets
    // them); unknown while the line held edits the text did not.
    bool marksKnown = true;
    TextPos marksBefore[2], marksAfter[2];
    // Typing and pastes: the cursor where the step began and ended, where
    // Undo and Redo put it (a command's change is found at its bytes).
    bool typed = false;
    TextPos cursorBefore, cursorAfter;
  };

  Step& target(Workspace& w);
  void openStep(Workspace& w, ActionKind kind);
  void writeLineOut(Workspace& w);
  // Applies a step's changes (backwards or forwards), swapping each record.
  void apply(Workspace& w, Step& s, bool backwards);
  void takeBackForced(Workspace& w);
  void keep(Step&& s);
  void dropOldest();
  uint32_t state() const { return undo_.empty() ? baseSerial_ : undo_.back().serial; }
  static size_t cost(const Step& s);
  void setModifiedToState(Workspace& w) const;

  std::deque<Step> undo_;
  std::vector<Step> redo_;
  Step open_;
  Step forcedChanges_;  // made by the engine on its own since the last step
  bool isOpen_ = false;
  ActionKind openKind_ = ActionKind::kCommand;
  TextPos openLine_;
  bool applying_ = false;
  bool writingLineOut_ = false;
  size_t bytes_ = 0;
  uint32_t nextSerial_ = 1;
  uint32_t baseSerial_ = 0;
  uint32_t clean_ = 0;
  bool complete_ = true;
  // The line as the text held it when the cursor came to it, while a step's
  // end has written the edited line over it.
  bool arrivedValid_ = false;
  TextPos arrivedStart_;
  int arrivedLen_ = 0;
  uint8_t arrived_[kLineBufferSize + 1] = {};
};

// The hooks as the engine calls them; nothing happens without a history.
inline void noteResize(Workspace& w, TextPos where, int delta) {
  if (w.history) w.history->resized(w, where, delta);
}
inline void noteOverwrite(Workspace& w, TextPos where, const uint8_t* bytes, int length) {
  if (w.history) w.history->overwriting(w, where, bytes, length);
}
inline void noteLineStored(Workspace& w) {
  if (w.history) w.history->lineStored();
}

// Marks the changes made while it lives as the engine's own (see forced).
class ForcedChange {
 public:
  explicit ForcedChange(Workspace& w) : h_(w.history) {
    if (h_) ++h_->forced;
  }
  ~ForcedChange() {
    if (h_) --h_->forced;
  }
  ForcedChange(const ForcedChange&) = delete;
  ForcedChange& operator=(const ForcedChange&) = delete;

 private:
  ChangeHistory* h_;
};

}  // namespace kavrin::engine
