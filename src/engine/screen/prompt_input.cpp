#include "engine/screen/prompt_input.h"

#include <algorithm>

#include "engine/base/command_numbers.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/message_line.h"

namespace kavrin::engine {

namespace {

// A command typed with this key recalls the whole answer, whatever the
// command (PageUp's ^R in the shipped tables).
constexpr uint8_t kRecallKey = 0x12;
constexpr uint8_t kNul = 0x00;

// Cells a character of the answer takes on the message line: a control
// character shows as a caret and a letter.
int cellsOf(uint8_t c) {
  return isControl(c) ? 2 : 1;
}

// Turns drawing off for the lifetime of the guard and puts the switch back
// however the scope is left (an exit key leaves the run from inside
// readCommand).
class ScreenOutputOff {
 public:
  explicit ScreenOutputOff(Workspace& w) : w_(w), saved_(w.screenOutput) { w.screenOutput = false; }
  ~ScreenOutputOff() { w_.screenOutput = saved_; }
  ScreenOutputOff(const ScreenOutputOff&) = delete;
  ScreenOutputOff& operator=(const ScreenOutputOff&) = delete;

 private:
  Workspace& w_;
  bool saved_;
};

// One open prompt: the record being edited, its recall limit, and where the
// answer stands on the message line.
//
// The answer is shown from the column after ": " up to one column before the
// window's right edge, so that the output never wraps onto the text rows and
// erasing always finds the cells it wrote. While the answer fits, every key
// changes only its own cells; an answer too long for the room shows its last
// characters, redrawn as a whole at each change.
class Prompt {
 public:
  Prompt(Workspace& w, PromptView r, AnswerBytes bytes) : w_(w), r_(r), bytes_(bytes) {}

  void run() {
    w_.promptFresh = true;
    writePromptEnd(w_);
    int col, row;
    getCursor(w_, col, row);
    answerCol_ = col - w_.outLeft;
    answerRow_ = row - w_.outTop;
    limit_ = std::min(r_.length, r_.capacity);
    r_.length = 0;
    recallAll();
    for (;;) {
      CommandRead k;
      {
        // No echo of unfinished key sequences over the answer.
        ScreenOutputOff off(w_);
        k = readCommand(w_);
      }
      switch (k.kind) {
        case CommandRead::kCharacter:
          plainCharacter(k.character);
          break;
        case CommandRead::kNothing:
          checkInterrupt(w_, w_.keySeq[0]);
          break;
        case CommandRead::kCommand:
          if (command(k.command)) return;
          break;
      }
    }
  }

 private:
  // Acts on a command by its number, so that keys re-bound in the tables
  // carry their meaning into prompts. True when the prompt ends.
  bool command(int n) {
    if (n == kLiteralChar) {
      plainCharacter(readKey(w_));
      return false;
    }
    w_.promptFresh = false;
    switch (n) {
      case kNewLine:
        r_.chars[r_.length] = kNul;
        return true;
      case kCharLeft:
      case kDeleteCharLeft:
        deleteLast();
        break;
      case kCharRight:
        recallOne();
        break;
      case kWordRight:
        recallAll();
        break;
      case kWordLeft:
        deleteAll();
        break;
      default:
        if (w_.keySeq[0] == kRecallKey) recallAll();
        break;
    }
    return false;
  }

  void plainCharacter(uint8_t c) {
    if (!takes(c)) {
      beep(w_);
      return;
    }
    if (w_.promptFresh) {
      deleteAll();
      w_.promptFresh = false;
    }
    if (r_.length >= r_.capacity) return;
    int old = r_.length;
    r_.chars[r_.length++] = c;
    limit_ = std::max<int>(limit_, r_.length);
    shown(old);
  }

  // A search or replacement text follows the rule of the text it is matched
  // against or put into.
  bool takes(uint8_t c) const {
    return bytes_ == AnswerBytes::kAny || !w_.fileForm.refusesTyped(c);
  }

  void recallOne() {
    if (r_.length >= limit_) return;
    int old = r_.length++;
    shown(old);
  }
  void recallAll() {
    while (r_.length < limit_) recallOne();
  }

  // The byte stays in the record, so that it can be recalled.
  void deleteLast() {
    if (r_.length == 0) return;
    int old = r_.length--;
    shown(old);
  }
  void deleteAll() {
    while (r_.length > 0) deleteLast();
  }

  // Cells for the answer: up to one column before the window's right edge,
  // as wide as the window is now (it may change while the prompt waits).
  int room() const { return std::max(0, static_cast<int>(w_.winCols) - answerCol_); }

  int cells(int from, int to) const {
    int n = 0;
    for (int i = from; i < to; ++i) n += cellsOf(r_.chars[i]);
    return n;
  }

  void echo(uint8_t c) {
    selectAttr(w_, kNormal);
    if (isControl(c)) {
      putChar(w_, '^');
      putChar(w_, shownAsLetter(c));
    } else {
      putChar(w_, c);
    }
  }

  // Brings the message line up to date after the answer's length went from
  // `old` to r_.length.
  void shown(int old) {
    int len = r_.length;
    const int space = room();
    if (cells(0, old) <= space && cells(0, len) <= space) {
      for (int i = old; i < len; ++i) echo(r_.chars[i]);
      eraseBack(w_, cells(len, old));
      return;
    }
    int first = len;
    int used = 0;
    while (first > 0 && used + cellsOf(r_.chars[first - 1]) <= space)
      used += cellsOf(r_.chars[--first]);
    placeCursor(w_, answerCol_, answerRow_);
    for (int i = first; i < len; ++i) echo(r_.chars[i]);
    selectAttr(w_, kStatus);
    for (int n = used; n < space; ++n) putChar(w_, ' ');
    placeCursor(w_, answerCol_ + used, answerRow_);
  }

  Workspace& w_;
  PromptView r_;
  AnswerBytes bytes_;
  int limit_ = 0;
  int answerCol_ = 0;
  int answerRow_ = 0;
};

}  // namespace

void promptInput(Workspace& w, const char* name, PromptView record, AnswerBytes bytes,
                 bool openFirst) {
  showLabel(w, {name}, openFirst);
  Prompt(w, record, bytes).run();
}

}  // namespace kavrin::engine
