#include "engine/commands/find_replace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/message_line.h"
#include "engine/screen/prompt_input.h"
#include "engine/screen/window.h"
#include "engine/text/change_history.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// Sound codes follow the Soundex letter groups, with the letters it drops
// (vowels, H, W, Y) coded 0: B F P V 1; C G J K S X Z 2; D T 3; L 4; M N 5;
// R 6. Q is coded 0 as well, unlike in Soundex, as the editor always did.
// Digits are 7, blanks and punctuation 8, control bytes and bytes from 80h
// up 9.
consteval std::array<uint8_t, 256> buildCharClassTable() {
  constexpr uint8_t kLetter = 0x10, kCapital = 0x20, kDigit = 0x40, kBlank = 0x80;
  const char* groups[] = {"AEHIOQUWY", "BFPV", "CGJKSXZ", "DT", "L", "MN", "R"};
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = b >= 0x20 && b < 0x80 ? 8 : 9;
  t[' '] = kBlank | 8;
  for (int d = '0'; d <= '9'; ++d) t[d] = kDigit | 7;
  for (uint8_t code = 0; code < std::size(groups); ++code) {
    for (const char* c = groups[code]; *c; ++c) {
      t[static_cast<uint8_t>(*c)] = kLetter | kCapital | code;
      t[static_cast<uint8_t>(*c - 'A' + 'a')] = kLetter | code;
    }
  }
  return t;
}

}  // namespace

constinit const std::array<uint8_t, 256> CharClassTable = buildCharClassTable();

namespace {

constexpr uint8_t kCaseBit = 0x20;
constexpr uint8_t kLetterClass = 0x10;
constexpr uint8_t kLetterOrDigitClass = 0x50;
constexpr uint8_t kSoundMask = 0x0F;
constexpr uint8_t kYesControl = 0x19;  // ^Y answers yes like Y
// The replace question's text with Y and N highlighted (bit 7 set).
constexpr const char* kReplaceQuestion = "Replace (\xD9/\xCE): ";
// Column just after the question, where the cursor blinks in turn with the
// text cursor.
constexpr int kQuestionEndCol = 15;
constexpr int kBlinkUnits = 100;
constexpr int kWaitsPerBlink = 4;
// The longest the blinking wait goes without looking for a key.
constexpr int kDelaySliceMs = 50;

uint8_t soundCode(uint8_t b) {
  return CharClassTable[b] & kSoundMask;
}
bool isLetter(uint8_t b) {
  return CharClassTable[b] & kLetterClass;
}
bool isLetterOrDigit(uint8_t b) {
  return CharClassTable[b] & kLetterOrDigitClass;
}

// A text byte t matches pattern byte p regardless of case: equal, or the same
// letter in the other case. Bytes that are no letters must be equal.
bool sameIgnoringCase(uint8_t t, uint8_t p) {
  return t == p || ((t ^ p) == kCaseBit && isLetter(p));
}

// So do the text's letters from 80h up, by their characters in the text's
// map: é and É, ж and Ж, ř and Ř.
bool sameLetterIgnoringCase(const platform::CharMap& map, uint8_t t, uint8_t p) {
  return sameIgnoringCase(t, p) ||
         (t >= 0x80 && p >= 0x80 && map.caseFoldOf(t) == map.caseFoldOf(p));
}

// An occurrence found by the scan: the text from start up to end, and the
// position the scan gives (its end forward, its start backwards).
struct Occurrence {
  TextPos start;
  TextPos end;
  TextPos pos;
};

// Compares the pattern with the text at candidate c and gives the end of the
// occurrence there, or nothing. Every comparison stays below hi, the range's
// end, in both directions: the final CR, and whatever lies behind it, never
// takes part.
class Matcher {
 public:
  explicit Matcher(Workspace& w)
      : text_(w.bytes()),
        pattern_(w.findString.chars),
        n_(w.findString.length),
        lo_(w.searchRangeStart.value()),
        hi_(w.searchRangeEnd.value()),
        flags_(w.searchFlags),
        map_(textChars(w)) {}

  std::optional<int> at(int c) const {
    // The cheap filter: only a candidate whose first byte equals the
    // pattern's, bit 20h aside, is compared in full.
    if (((text_[c] ^ pattern_[0]) & ~kCaseBit) != 0 &&
        !((flags_ & search::kIgnoreCase) && text_[c] >= 0x80 && pattern_[0] >= 0x80))
      return std::nullopt;
    std::optional<int> e;
    if (flags_ & search::kSoundsLike) {
      e = soundAlike(c);
    } else if (flags_ & search::kIgnoreCase) {
      e = ignoringCase(c);
    } else {
      e = exact(c);
    }
    if (e && (flags_ & (search::kWholeWords | search::kSoundsLike)) && !wholeWord(c, *e))
      return std::nullopt;
    return e;
  }

 private:
  std::optional<int> exact(int c) const {
    if (c + n_ > hi_) return std::nullopt;
    if (std::memcmp(text_ + c, pattern_, static_cast<size_t>(n_)) != 0) return std::nullopt;
    return c + n_;
  }

  std::optional<int> ignoringCase(int c) const {
    if (c + n_ > hi_) return std::nullopt;
    for (int i = 0; i < n_; ++i)
      if (!sameLetterIgnoringCase(map_, text_[c + i], pattern_[i])) return std::nullopt;
    return c + n_;
  }

  // After the first letter, bytes of code 0 and repeats of the code matched
  // last are passed over on both sides; the other codes must correspond one
  // for one. The occurrence runs on to the first text byte that is not passed
  // over once the pattern is used up, or to the range's end.
  std::optional<int> soundAlike(int c) const {
    if (!sameIgnoringCase(text_[c], pattern_[0])) return std::nullopt;
    uint8_t prev = 0;
    int i = 1;
    int t = c + 1;
    for (;;) {
      uint8_t target = 0;  // 0: the pattern is used up
      while (i < n_ && target == 0) {
        uint8_t code = soundCode(pattern_[i++]);
        if (code != prev) target = code;
      }
      while (t < hi_ && (soundCode(text_[t]) == 0 || soundCode(text_[t]) == prev)) ++t;
      if (target == 0) return t;
      if (t >= hi_ || soundCode(text_[t]) != target) return std::nullopt;
      prev = target;
      ++t;
    }
  }

  // No letter or digit may touch the occurrence inside the range.
  bool wholeWord(int c, int e) const {
    if (e < hi_ && isLetterOrDigit(text_[e])) return false;
    if (c - 1 >= lo_ && isLetterOrDigit(text_[c - 1])) return false;
    return true;
  }

  const uint8_t* text_;
  const uint8_t* pattern_;
  int n_;
  int lo_;
  int hi_;
  uint8_t flags_;
  const platform::CharMap& map_;
};

// Scans for findString from searchPos within the range. On success searchPos
// is the occurrence's start. An empty pattern occurs nowhere: it would be
// found at the start again and again.
std::optional<Occurrence> searchText(Workspace& w) {
  if (w.findString.length == 0) return std::nullopt;
  Matcher match(w);
  const int s = w.searchPos.value();
  const int lo = w.searchRangeStart.value();
  const int hi = w.searchRangeEnd.value();
  if (!(w.searchFlags & search::kBackwards)) {
    for (int c = s; c < hi; ++c) {
      if (auto e = match.at(c)) {
        w.searchPos = TextPos(c);
        return Occurrence{TextPos(c), TextPos(*e), TextPos(*e)};
      }
    }
  } else {
    for (int c = std::min(s, hi) - 1; c >= lo; --c) {
      if (auto e = match.at(c)) {
        w.searchPos = TextPos(c);
        return Occurrence{TextPos(c), TextPos(*e), TextPos(c)};
      }
    }
  }
  return std::nullopt;
}

// Loading or storing the current line can change the text around positions
// the search holds: a line too long for the LineBuffer is split as it loads
// (a CR LF goes in behind the part that fits), and storing a line drops its
// trailing blanks and NULs and gives a bare LF its CR. These two do the step
// and move a held position as the text moved; they tell whether it changed.
template <typename Step>
bool loadKeeping(Workspace& w, TextPos& p, Step step) {
  TextPos before = w.textEnd();
  step();
  int d = w.textEnd() - before;
  if (d == 0) return false;
  const TextPos split = w.lineStart + w.lineTextLen - 1;  // the first part's new CR
  if (p > split) p += d;
  return true;
}

bool storeKeeping(Workspace& w, TextPos& p) {
  TextPos before = w.textEnd();
  const TextPos oldEnd = w.lineStart + w.lineTextLen;  // just past the stored part
  storeLine(w);
  int d = w.textEnd() - before;
  if (d == 0) return false;
  if (p >= oldEnd) {
    p += d;
  } else if (d < 0 && p > oldEnd + d - 1) {
    p = oldEnd + d - 1;  // on the line's new CR
  }
  return true;
}

// Waits up to n delay units, less when a key comes. A unit is a millisecond
// of the console's clock. (The delay factor of the set-up parameters once
// calibrated a busy loop to the processor; a timed wait needs no calibration,
// so it is not read.) The wait sleeps in slices and looks for a key, the
// caller's queue included, before each one.
void delayUnits(Workspace& w, int n) {
  while (n > 0) {
    if (keyAvailable(w)) return;
    int slice = std::min(n, kDelaySliceMs);
    waitForKey(w, slice);
    n -= slice;
  }
}

// Up to four blink waits; true as soon as a key is waiting.
bool blinkWaits(Workspace& w) {
  for (int i = 0; i < kWaitsPerBlink; ++i) {
    if (keyAvailable(w)) return true;
    delayUnits(w, kBlinkUnits);
  }
  return false;
}

// The replace question. The hardware cursor alternates between the text
// cursor behind the occurrence and the end of the question until a key is
// waiting; typed-ahead keys answer at once. ^U abandons the command.
bool askReplace(Workspace& w) {
  clearMessageLine(w);
  writeHighlighted(w, kReplaceQuestion);
  for (;;) {
    placeTextCursor(w);
    if (blinkWaits(w)) break;
    placeCursor(w, kQuestionEndCol, 0);
    if (blinkWaits(w)) break;
  }
  uint8_t k = getKey(w);
  if (k == 0) readKey(w);  // an extended key: its scan code is no answer of its own
  checkInterrupt(w, k);
  k = upper(k);
  return k == 'Y' || k == kYesControl;
}

// Offers the occurrence (unless option N) and replaces it. Gives where the
// search goes on: behind the replacement forward, at the occurrence's start
// backwards. Gives nothing when showing the occurrence changed the text (its
// line was split or trimmed): scanStart has been moved with the text and the
// caller scans again.
std::optional<TextPos> replaceMatch(Workspace& w, const Occurrence& o, TextPos& scanStart) {
  bool noConfirm = w.searchFlags & search::kNoConfirm;
  // A run without questions leaves the cursor and the screen alone: its rows
  // are marked, and the window is drawn once, when the run has ended. Showing
  // each occurrence on the way cost more than the replacement itself, and the
  // terminal shows none of it before the run ends.
  if (!noConfirm) {
    bool changed = loadKeeping(w, scanStart, [&] { gotoTextPos(w, o.pos); });
    changed |= storeKeeping(w, scanStart);
    if (changed) return std::nullopt;
    refreshWindow(w);
    if (!askReplace(w)) return o.pos;
  }
  // Each replacement answered Y can be taken back on its own; without
  // questions the whole replace is one change.
  if (!noConfirm && w.history) w.history->beginStep(w);
  setModified(w);
  storeLine(w);
  int replacementLength = w.replaceString.length;
  // The whole occurrence is replaced: with option S it can be longer or
  // shorter than the pattern.
  int d = (o.end - o.start) - replacementLength;
  if (d != 0) resizeText(w, o.start, -d);
  noteOverwrite(w, o.start, w.replaceString.chars, replacementLength);
  std::memcpy(&w.at(o.start), w.replaceString.chars, static_cast<size_t>(replacementLength));
  markAllRows(w);
  // An occurrence that held a line break may leave these inside a line.
  w.lineStart = lineStartOf(w, w.lineStart);
  w.topLine = lineStartOf(w, w.topLine);
  TextPos next = (w.searchFlags & search::kBackwards) ? o.start : o.start + replacementLength;
  if (!noConfirm && !keyAvailable(w)) loadKeeping(w, next, [&] { ensureLineLoaded(w); });
  return next;
}

// Reads the option letters and the count on top of the flags already set.
void applyOptions(Workspace& w) {
  for (int i = 0; i < w.optionString.length; ++i) {
    uint8_t c = w.optionString.chars[i];
    if (c >= '0' && c <= '9') {
      w.searchCount = static_cast<uint16_t>(w.searchCount * 10 + (c - '0'));
      continue;
    }
    switch (upper(c)) {
      case 'W':
        w.searchFlags |= search::kWholeWords;
        break;
      case 'N':
        w.searchFlags |= search::kNoConfirm;
        break;
      case 'U':
        w.searchFlags |= search::kIgnoreCase;
        break;
      case 'G':
        w.searchFlags |= search::kGlobal;
        break;
      case 'B':
        w.searchFlags |= search::kBackwards;
        break;
      case 'S':
        w.searchFlags |= search::kSoundsLike;
        break;
      case 'L':
        w.searchFlags = static_cast<uint8_t>((w.searchFlags | search::kLocal) & ~search::kGlobal);
        // Marks handed in by a caller are held inside the text.
        w.searchRangeStart = clampToText(w, w.blockBegin());
        w.searchRangeEnd = clampToText(w, w.blockEnd());
        break;
      default:
        break;
    }
  }
}

void searchLoop(Workspace& w) {
  storeLine(w);
  w.searchPos = cursorTextPos(w);
  w.searchCount = 0;
  w.searchRangeStart = w.textStart();
  w.searchRangeEnd = w.textEnd() - 1;
  applyOptions(w);
  if (w.searchCount <= 1) w.searchCount = 1;
  bool everyOne = w.searchFlags & (search::kGlobal | search::kLocal);
  bool backwards = w.searchFlags & search::kBackwards;
  TextPos pos = everyOne ? (backwards ? w.searchRangeEnd : w.searchRangeStart) : w.searchPos;
  for (;;) {
    // The scan reads the text itself, so the current line goes back first.
    storeKeeping(w, pos);
    w.searchPos = pos;
    std::optional<Occurrence> o = searchText(w);
    if (!o) break;
    if (w.searchFlags & search::kReplaceMode) {
      std::optional<TextPos> next = replaceMatch(w, *o, pos);
      if (!next) continue;
      pos = *next;
    } else {
      pos = o->pos;
    }
    if (everyOne) continue;
    if (--w.searchCount == 0) {
      storeKeeping(w, pos);
      gotoTextPos(w, pos);
      return;
    }
  }
  gotoTextPos(w, clampToText(w, w.searchPos));
  if (everyOne) return;
  showMessageAndWait(w, "Search string not found");
}

// The prompts of Find and FindReplace; the cursor then waits at the message
// line's end while the search runs.
void askSearch(Workspace& w, bool replace) {
  promptInput(w, "Find", w.findString, AnswerBytes::kText, true);
  if (replace) promptInput(w, "Replace with", w.replaceString, AnswerBytes::kText, false);
  promptInput(w, "Options", w.optionString, AnswerBytes::kAny, false);
  placeCursor(w, w.winCols, 0);
}

}  // namespace

void Find(Workspace& w) {
  askSearch(w, false);
  w.searchFlags = 0;
  searchLoop(w);
}

void FindReplace(Workspace& w) {
  askSearch(w, true);
  w.searchFlags = search::kReplaceMode;
  searchLoop(w);
}

// Repeats the last search with its text, replacement, options and mode.
void RepeatFind(Workspace& w) {
  echoPendingKeys(w);
  searchLoop(w);
}

}  // namespace kavrin::engine
