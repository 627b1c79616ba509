/*
 * Turns key notation into keystrokes and plays them to the engine from one queue, which holds keys
 * and actions in script order. Waiting for a key or reading one first runs the actions at the
 * front; polling never does. On an empty queue a poll answers false, while a wait or a read
 * throws.
 */
#include "support/memory_console.h"

#include <cctype>
#include <stdexcept>

#include "platform/key_names.h"

namespace kavrin::platform {

std::vector<Keystroke> parseKeys(std::string_view keys) {
  std::vector<Keystroke> out;
  for (size_t i = 0; i < keys.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(keys[i]);
    // A caret at the very end of the notation has no partner and falls through to stand for
    // itself.
    if (c == '^' && i + 1 < keys.size()) {
      unsigned char k = static_cast<unsigned char>(keys[++i]);
      if (k == '?') {
        out.push_back(kCtrlBackspaceKey);
      } else {
        // Upper-casing makes ^k and ^K the same: 'K' (0x4B) less '@' (0x40) gives 0x0B.
        k = static_cast<unsigned char>(std::toupper(k));
        if (k < '@' || k > '_') throw std::invalid_argument("bad control key in key notation");
        out.push_back({static_cast<uint8_t>(k - '@'), 0});
      }
    } else if (c == '<') {
      size_t end = keys.find('>', i);
      if (end == std::string_view::npos) throw std::invalid_argument("unclosed <name>");
      std::string_view name = keys.substr(i + 1, end - i - 1);
      // Leaves i on the '>', which the loop's own increment then passes.
      i = end;
      if (name == "Esc")
        out.push_back(kEscKey);
      else if (name == "Enter")
        out.push_back(kEnterKey);
      else if (name == "Tab")
        out.push_back(kTabKey);
      else if (name == "BS")
        out.push_back(kBackspaceKey);
      else if (name == "Break")
        out.push_back(kBreakKey);
      else if (name == "^")
        out.push_back({'^', 0});
      else if (name == "lt")
        out.push_back({'<', 0});
      else if (name.size() == 3 && name[0] == 'x') {
        // For <x1B> the x is dropped and "1B" read as hexadecimal, giving byte 27 with scan code
        // 0.
        out.push_back(
            {static_cast<uint8_t>(std::stoi(std::string(name.substr(1)), nullptr, 16)), 0});
      } else {
        int scan = scanCodeFor(name);
        if (scan < 0) throw std::invalid_argument("unknown key name <" + std::string(name) + ">");
        out.push_back({0, static_cast<uint8_t>(scan)});
      }
    } else {
      out.push_back({c, 0});
    }
  }
  return out;
}

void MemoryConsole::type(std::string_view keys) {
  for (const auto& k : parseKeys(keys)) script_.push_back(Step{k, {}});
}

void MemoryConsole::paste(std::string_view text) {
  for (char c : text)
    script_.push_back(Step{{static_cast<uint8_t>(c == '\n' ? '\r' : c), 0, true}, {}});
}

size_t MemoryConsole::keysLeft() const {
  size_t n = 0;
  for (const auto& s : script_)
    if (!s.action) ++n;
  return n;
}

void MemoryConsole::runActions() {
  while (!script_.empty() && script_.front().action) {
    // The step is taken off the queue before its action runs, because the action may itself append
    // to the script or clear it.
    auto action = std::move(script_.front().action);
    script_.pop_front();
    action();
    takeResize();  // a resize the action made is taken before the next step
  }
}

// An action at the front counts as no key, so keys behind it stay hidden until a wait or a read
// has run it. Polls are counted even while keys look absent.
bool MemoryConsole::keystrokeWaiting() {
  ++polls_;
  if (keysLookAbsent_) return false;
  return !script_.empty() && !script_.front().action;
}

bool MemoryConsole::waitForKeystroke(int) {
  runActions();
  // Checked after the actions, since they may have added the next key. The wait ignores both the
  // timeout and keysLookAbsent_.
  if (script_.empty()) throw KeyScriptExhausted();
  return true;
}

Keystroke MemoryConsole::readKeystroke() {
  runActions();
  if (script_.empty()) throw KeyScriptExhausted();
  Keystroke k = script_.front().key;
  script_.pop_front();
  return k;
}

}  // namespace kavrin::platform
