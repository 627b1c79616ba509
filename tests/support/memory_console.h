// An in-memory console: the PC screen in memory and a scripted keyboard. Tests
// and benchmarks drive the engine through it and read its screen.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_names.h"
#include "platform/pc_console.h"

namespace kavrin::platform {

// Thrown when the engine asks for a key and the script has none left, so that
// a test with a missing key fails instead of hanging.
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("key script exhausted: the engine wants another key") {}
};

class MemoryConsole : public PcConsole {
 public:
  // A scripted step: a keystroke to deliver, or an action run when the engine
  // reaches it in the script (to look at the screen half way, say).
  struct Step {
    Keystroke key;
    std::function<void()> action;  // set for an action step
  };

  MemoryConsole() = default;

  // Appends keystrokes written in key notation (see parseKeys).
  void type(std::string_view keys);
  void press(Keystroke k) { script_.push_back(Step{k, {}}); }
  // Appends text as a terminal's paste delivers it: every byte marked as
  // pasted, a line feed as CR.
  void paste(std::string_view text);
  // Appends an action that runs when the engine asks for the next key after
  // the keys before it have been read.
  void then(std::function<void()> action) { script_.push_back(Step{{}, std::move(action)}); }
  size_t keysLeft() const;
  // As if the display took this size: the resize handler hears of it before
  // the next key is read; in a script (then([&] { c.resizeDisplay(..); }))
  // before the next step.
  void resizeDisplay(int cols, int rows) { displayResized(cols, rows); }
  void clearScript() { script_.clear(); }

  // While true, keystrokeWaiting() answers false even though keys are queued,
  // as if the user typed each key only after the screen caught up.
  void setKeysLookAbsent(bool absent) { keysLookAbsent_ = absent; }

  bool keystrokeWaiting() override;
  Keystroke readKeystroke() override;
  // Runs pending actions; throws KeyScriptExhausted when nothing is left to
  // wait for, since no key would ever come.
  bool waitForKeystroke(int timeoutMs) override;
  uint8_t lockKeys() override { return lockKeys_; }
  void setLockKeys(uint8_t bits) { lockKeys_ = bits; }
  void bell() override { ++bells_; }
  int bells() const { return bells_; }
  int polls() const { return polls_; }

 private:
  void runActions();

  std::deque<Step> script_;
  bool keysLookAbsent_ = false;
  uint8_t lockKeys_ = 0;
  int bells_ = 0;
  int polls_ = 0;
};

// Parses key notation into keystrokes: plain characters stand for themselves;
// ^X is a control key (^@ to ^_, and ^? for DEL); <Name> is a named key:
// <Up> <Down> <Left> <Right> <Home> <End> <PgUp> <PgDn> <Ins> <Del>, their
// Ctrl forms <C-Left> ..., <F1>..<F12> (also <S-F1>, <C-F1>, <A-F1>),
// <Alt-X> for Alt with a letter or digit, <Esc>, <Enter>, <Tab>, <BS>,
// <Break>, <^> for a literal caret, <lt> for a literal '<', and <xHH> for the
// single byte HH. Throws std::invalid_argument on unknown names.
std::vector<Keystroke> parseKeys(std::string_view keys);

}  // namespace kavrin::platform
