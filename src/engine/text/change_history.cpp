#include "engine/text/change_history.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_record.h"
#include "engine/text/kept_positions.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// Writing the line out at a step's end must not bring the low-space warning
// or fail for lack of room; such a line waits for its own store.
constexpr int kLowSpace = 500;

// One change record: its header, then `held` bytes, then `fixups` pairs of
// (which position, its value). Positions 0 to 11 are the kept positions in
// the order of keptPositions(); from 12 on, the caller's error places by
// their index, with text offsets for values.
struct Record {
  uint16_t pos, inText, held, fixups;
};
constexpr size_t kHeader = 8;
constexpr size_t kFixup = 4;

void put16(std::vector<uint8_t>& v, uint16_t x) {
  v.push_back(static_cast<uint8_t>(x & 0xFF));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
uint16_t get16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void set16(uint8_t* p, uint16_t x) {
  p[0] = static_cast<uint8_t>(x & 0xFF);
  p[1] = static_cast<uint8_t>(x >> 8);
}
Record readRecord(const uint8_t* p) {
  return {get16(p), get16(p + 2), get16(p + 4), get16(p + 6)};
}
size_t recordSize(const Record& r) {
  return kHeader + r.held + kFixup * r.fixups;
}

// The offsets of a step's records, in order.
std::vector<size_t> recordOffsets(const std::vector<uint8_t>& changes) {
  std::vector<size_t> offsets;
  for (size_t o = 0; o < changes.size(); o += recordSize(readRecord(&changes[o])))
    offsets.push_back(o);
  return offsets;
}

// Appends a record holding `held` bytes from `from`; when the change removes
// `removed` bytes at `pos` (the bytes have not moved yet), the positions that
// the removal pulls onto `pos` are noted with it.
void appendRecord(Workspace& w, std::vector<uint8_t>& out, TextPos pos, int inText,
                  const uint8_t* from, int held, int removed) {
  const size_t start = out.size();
  put16(out, pos.value());
  put16(out, static_cast<uint16_t>(inText));
  put16(out, static_cast<uint16_t>(held));
  put16(out, 0);
  out.insert(out.end(), from, from + held);
  if (removed <= 0) return;
  uint16_t count = 0;
  auto kept = keptPositions(w);
  for (int i = 0; i < kKeptPositionCount; ++i) {
    TextPos p = *kept[i].pos;
    if (p > pos && p - pos <= removed) {
      put16(out, static_cast<uint16_t>(i));
      put16(out, p.value());
      ++count;
    }
  }
  if (w.params.errorList) {
    const int at = pos - w.textStart();
    int index = kKeptPositionCount;
    for (ErrorRecord r(w.params.errorList); r.isEntry() && index <= 0xFFFF; r = r.next(), ++index) {
      const int o = r.textOffset();
      if (o > at && o - at <= removed) {
        put16(out, static_cast<uint16_t>(index));
        put16(out, static_cast<uint16_t>(o));
        ++count;
      }
    }
  }
  set16(&out[start + 6], count);
}

// The bytes at `pos` came back: the positions a removal there pulled onto
// `pos` go back to where they were, unless something moved them since.
void putBack(Workspace& w, TextPos pos, const uint8_t* fixups, int count) {
  auto kept = keptPositions(w);
  for (int i = 0; i < count; ++i, fixups += kFixup) {
    const uint16_t which = get16(fixups), value = get16(fixups + 2);
    if (which < kKeptPositionCount) {
      if (*kept[which].pos == pos) *kept[which].pos = TextPos(value);
      continue;
    }
    if (!w.params.errorList) continue;
    int index = kKeptPositionCount;
    for (ErrorRecord r(w.params.errorList); r.isEntry(); r = r.next(), ++index) {
      if (index != which) continue;
      if (r.textOffset() == pos - w.textStart()) r.setTextOffset(value);
      break;
    }
  }
}

// True when the text holds the line as the LineBuffer shows it (or no line is
// loaded): positions can then be told as text positions.
bool lineInText(const Workspace& w) {
  if (!(w.lineFlags & lineflag::kLoaded) || (w.lineFlags & lineflag::kTruncated) ||
      !lineEdited(w, w.params.textEnd))
    return true;
  uint8_t form[kLineBufferSize + 1];
  const int n = storedForm(w, lastNonBlank(w) + 1, form);
  return n == w.lineTextLen && std::memcmp(form, &w.at(w.lineStart), static_cast<size_t>(n)) == 0;
}

// Where the block's ends are: a mark set in the loaded line is a LineBuffer
// column, whose text position storing the line fills in.
TextPos blockMark(const Workspace& w, bool end) {
  const uint8_t bit = end ? linemark::kEndInLine : linemark::kBeginInLine;
  if ((w.lineFlags & lineflag::kLoaded) && (w.lineMarkFlags & bit)) {
    const LineCol q = end ? w.lineBlockEnd : w.lineBlockBegin;
    return w.lineStart + bytesBefore(w, std::min<LineCol>(q, lastNonBlank(w) + 1));
  }
  return end ? w.params.blockEnd : w.params.blockBegin;
}

// The block's ends, when the text holds what the line shows.
void noteMarks(const Workspace& w, bool& known, TextPos* marks) {
  known = known && lineInText(w);
  marks[0] = blockMark(w, false);
  marks[1] = blockMark(w, true);
}

}  // namespace

void ChangeHistory::clear() {
  undo_.clear();
  redo_.clear();
  open_ = Step{};
  forcedChanges_ = Step{};
  isOpen_ = false;
  bytes_ = 0;
  baseSerial_ = nextSerial_++;
  clean_ = baseSerial_;
  complete_ = true;
  arrivedValid_ = false;
}

void ChangeHistory::markClean() {
  clean_ = state();
}

size_t ChangeHistory::cost(const Step& s) {
  // The record itself and the allocation behind it.
  return sizeof(Step) + s.changes.capacity() + 16;
}

void ChangeHistory::beforeAction(Workspace& w, ActionKind kind) {
  if (isOpen_ && kind == openKind_ &&
      (kind == ActionKind::kPaste || (kind == ActionKind::kTyping && w.lineStart == openLine_)))
    return;
  closeStep(w);
  if (kind != ActionKind::kUndoRedo) openStep(w, kind);
}

void ChangeHistory::beginStep(Workspace& w) {
  const ActionKind kind = openKind_;
  closeStep(w);
  openStep(w, kind);
}

void ChangeHistory::openStep(Workspace& w, ActionKind kind) {
  isOpen_ = true;
  openKind_ = kind;
  openLine_ = w.lineStart;
  open_ = Step{};
  open_.typed = kind == ActionKind::kTyping || kind == ActionKind::kPaste;
  open_.cursorBefore = cursorTextPos(w);
  noteMarks(w, open_.marksKnown, open_.marksBefore);
}

void ChangeHistory::closeStep(Workspace& w) {
  if (!isOpen_) return;
  writeLineOut(w);
  isOpen_ = false;
  if (open_.changes.empty()) return;
  open_.cursorAfter = cursorTextPos(w);
  noteMarks(w, open_.marksKnown, open_.marksAfter);
  keep(std::move(open_));
  open_ = Step{};
}

void ChangeHistory::keep(Step&& s) {
  if (!forcedChanges_.changes.empty()) {
    s.changes.insert(s.changes.begin(), forcedChanges_.changes.begin(),
                     forcedChanges_.changes.end());
    s.marksBefore[0] = forcedChanges_.marksBefore[0];
    s.marksBefore[1] = forcedChanges_.marksBefore[1];
    forcedChanges_.changes.clear();
  }
  s.changes.shrink_to_fit();
  s.serial = nextSerial_++;
  bytes_ += cost(s);
  undo_.push_back(std::move(s));
  while (!undo_.empty() && (undo_.size() > kMaxSteps || bytes_ > kMaxBytes)) dropOldest();
}

void ChangeHistory::dropOldest() {
  bytes_ -= cost(undo_.front());
  baseSerial_ = undo_.front().serial;
  undo_.pop_front();
  complete_ = false;
}

ChangeHistory::Step& ChangeHistory::target(Workspace& w) {
  // The engine's own changes made before a command changed anything (an
  // over-long line split when the cursor came to it) make no step: undoing
  // that alone would only bring the split back.
  if (forced > 0 && (!isOpen_ || open_.changes.empty())) {
    // The step that takes these back with it starts from the marks as they
    // are now.
    if (forcedChanges_.changes.empty()) {
      forcedChanges_.marksBefore[0] = w.blockBegin();
      forcedChanges_.marksBefore[1] = w.blockEnd();
    }
    return forcedChanges_;
  }
  // Any other change outside a command (storing the line when a run starts
  // at the first error) is a step of its own.
  if (!isOpen_) openStep(w, ActionKind::kCommand);
  if (open_.changes.empty() && !redo_.empty()) {
    // A new change: the undone steps cannot be made again.
    for (const Step& s : redo_) bytes_ -= cost(s);
    redo_.clear();
  }
  return open_;
}

void ChangeHistory::resized(Workspace& w, TextPos where, int delta) {
  if (applying_ || delta == 0) return;
  Step& s = target(w);
  if (delta > 0) {
    appendRecord(w, s.changes, where, delta, nullptr, 0, 0);
  } else {
    appendRecord(w, s.changes, where, 0, &w.at(where), -delta, -delta);
  }
}

void ChangeHistory::overwriting(Workspace& w, TextPos where, const uint8_t* bytes, int length) {
  if (applying_) return;
  int k = 0;
  while (k < length && bytes[k] == w.at(where + k)) ++k;
  while (length > k && bytes[length - 1] == w.at(where + length - 1)) --length;
  if (length == k) return;
  appendRecord(w, target(w).changes, where + k, length - k, &w.at(where + k), length - k, 0);
}

void ChangeHistory::lineStored() {
  if (!writingLineOut_) arrivedValid_ = false;
}

void ChangeHistory::writeLineOut(Workspace& w) {
  if (!(w.lineFlags & lineflag::kLoaded) || (w.lineFlags & lineflag::kTruncated) ||
      !lineEdited(w, w.textEnd()))
    return;
  uint8_t form[kLineBufferSize + 1];
  const LineCol end = lastNonBlank(w) + 1;
  const int n = storedForm(w, end, form);
  const TextPos start = w.lineStart;
  const int had = w.lineTextLen;
  if (n == had && std::memcmp(form, &w.at(start), static_cast<size_t>(n)) == 0) return;
  // A CR or LF typed into the line cuts it when it is loaded again: such a
  // line is stored when the cursor leaves it, and its edits go with the step
  // that stores it. So does a line that would leave too little room.
  if (std::memchr(form, kCR, static_cast<size_t>(n - 1)) ||
      std::memchr(form, kLF, static_cast<size_t>(n - 1)))
    return;
  if (n > had && w.textEnd().value() + (n - had) + kLowSpace > w.spaceEnd().value()) return;
  if (!arrivedValid_ || arrivedStart_ != start) {
    std::memcpy(arrived_, &w.at(start), static_cast<size_t>(had));
    arrivedLen_ = had;
    arrivedStart_ = start;
    arrivedValid_ = true;
  }
  writingLineOut_ = true;
  storeLineTo(w, end);
  writingLineOut_ = false;
  // The line stays loaded, exactly as it is; the text now holds what it shows.
  w.lineFlags |= lineflag::kLoaded;
  if (std::memcmp(&w.at(start), form, static_cast<size_t>(n)) == 0)
    w.lineTextLen = static_cast<uint8_t>(n);
}

void ChangeHistory::restoreArrivedLine(Workspace& w) {
  if (!arrivedValid_ || !(w.lineFlags & lineflag::kLoaded) || arrivedStart_ != w.lineStart) return;
  const TextPos start = w.lineStart;
  const int had = w.lineTextLen, n = arrivedLen_;
  const int same = std::min(n, had);
  int k = 0;
  while (k < same && arrived_[k] == w.at(start + k)) ++k;
  // Room opens or closes where the two first differ, as storing a line does.
  resizeText(w, start + k, n - had);
  overwriting(w, start, arrived_, n);
  std::memcpy(&w.at(start), arrived_, static_cast<size_t>(n));
  w.lineTextLen = static_cast<uint8_t>(n);
  arrivedValid_ = false;
}

void ChangeHistory::apply(Workspace& w, Step& s, bool backwards) {
  const std::vector<size_t> offsets = recordOffsets(s.changes);
  std::vector<std::vector<uint8_t>> swapped(offsets.size());
  const size_t count = offsets.size();
  for (size_t k = 0; k < count; ++k) {
    const size_t i = backwards ? count - 1 - k : k;
    const uint8_t* p = &s.changes[offsets[i]];
    const Record r = readRecord(p);
    const uint8_t* held = p + kHeader;
    const TextPos pos(r.pos);
    const int delta = r.held - r.inText;
    // The history and the text always agree, so the room is there; a text
    // changed behind the engine's back is left alone rather than overrun.
    if (delta > 0 && w.textEnd().value() + delta > w.spaceEnd().value() + 1) continue;
    appendRecord(w, swapped[i], pos, r.held, &w.at(pos), r.inText, -delta);
    moveText(w, pos, delta);
    std::memcpy(&w.at(pos), held, r.held);
    if (delta > 0) putBack(w, pos, held + r.held, r.fixups);
  }
  s.changes.clear();
  for (const auto& rec : swapped) s.changes.insert(s.changes.end(), rec.begin(), rec.end());
  s.changes.shrink_to_fit();
}

void ChangeHistory::takeBackEnginesOwn(Workspace& w) {
  applying_ = true;
  takeBackForced(w);
  applying_ = false;
}

void ChangeHistory::takeBackForced(Workspace& w) {
  if (forcedChanges_.changes.empty()) return;
  apply(w, forcedChanges_, true);
  forcedChanges_ = Step{};
}

void ChangeHistory::setModifiedToState(Workspace& w) const {
  if (atCleanPoint()) {
    w.params.modified &= static_cast<uint16_t>(~1u);
  } else {
    w.params.modified |= 1;
  }
}

namespace {

// Lines the text change may have left standing inside a line.
void settleLines(Workspace& w) {
  w.lineStart = lineStartOf(w, clampToText(w, w.lineStart));
  w.topLine = lineStartOf(w, clampToText(w, w.topLine));
}

}  // namespace

bool ChangeHistory::undo(Workspace& w, TextPos& at) {
  closeStep(w);
  // Edits of the line that its step's end could not write out are a step of
  // their own, the first to be taken back.
  openStep(w, ActionKind::kCommand);
  storeLine(w);
  closeStep(w);
  if (undo_.empty()) return false;
  applying_ = true;
  Step s = std::move(undo_.back());
  undo_.pop_back();
  bytes_ -= cost(s);
  // The engine's own changes since the step (an over-long line split) are
  // taken back with it, and made again with it.
  if (!forcedChanges_.changes.empty()) {
    s.changes.insert(s.changes.end(), forcedChanges_.changes.begin(), forcedChanges_.changes.end());
    forcedChanges_ = Step{};
    // The marks as the step now leaves them, the split included.
    s.marksAfter[0] = w.blockBegin();
    s.marksAfter[1] = w.blockEnd();
  }
  const bool marks =
      s.marksKnown && w.blockBegin() == s.marksAfter[0] && w.blockEnd() == s.marksAfter[1];
  apply(w, s, true);
  if (marks) {
    w.blockBegin() = s.marksBefore[0];
    w.blockEnd() = s.marksBefore[1];
  }
  applying_ = false;
  at = s.typed ? s.cursorBefore : TextPos(get16(s.changes.data()));
  bytes_ += cost(s);
  redo_.push_back(std::move(s));
  while (!undo_.empty() && bytes_ > kMaxBytes) dropOldest();
  settleLines(w);
  setModifiedToState(w);
  return true;
}

bool ChangeHistory::redo(Workspace& w, TextPos& at) {
  closeStep(w);
  openStep(w, ActionKind::kCommand);
  storeLine(w);
  closeStep(w);
  if (redo_.empty()) return false;
  applying_ = true;
  // Changes the engine made on its own since the undo (a line split when the
  // cursor came to it) belong to no step: they go, and the step comes back
  // onto the text as it was undone.
  takeBackForced(w);
  Step s = std::move(redo_.back());
  redo_.pop_back();
  bytes_ -= cost(s);
  const bool marks =
      s.marksKnown && w.blockBegin() == s.marksBefore[0] && w.blockEnd() == s.marksBefore[1];
  apply(w, s, false);
  if (marks) {
    w.blockBegin() = s.marksAfter[0];
    w.blockEnd() = s.marksAfter[1];
  }
  applying_ = false;
  at = w.lineStart;
  const std::vector<size_t> offsets = recordOffsets(s.changes);
  if (s.typed) {
    at = s.cursorAfter;
  } else if (!offsets.empty()) {
    const Record last = readRecord(&s.changes[offsets.back()]);
    at = TextPos(last.pos) + last.inText;
  }
  bytes_ += cost(s);
  undo_.push_back(std::move(s));
  while (!undo_.empty() && bytes_ > kMaxBytes) dropOldest();
  settleLines(w);
  setModifiedToState(w);
  return true;
}

}  // namespace kavrin::engine
