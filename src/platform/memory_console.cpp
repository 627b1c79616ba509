/*
 * Plays a script of keystrokes and actions in place of a keyboard. type and paste append steps to
 * script_, and reads take them off the front in order. Waits and reads first run the actions that
 * have come to the front, so an action takes effect between the keys on either side of it. With no
 * keystroke left they throw KeyScriptExhausted instead of blocking.
 */
#include "platform/memory_console.h"

#include <array>
#include <cctype>
#include <stdexcept>

namespace kavrin::platform {

namespace {

struct NamedScan {
  std::string_view name;
  uint8_t scan;
};

// PC keyboard scan codes of the keys without a character code.
constexpr NamedScan kNamedScans[] = {
    {"Up", 0x48},
    {"Down", 0x50},
    {"Left", 0x4B},
    {"Right", 0x4D},
    {"Home", 0x47},
    {"End", 0x4F},
    {"PgUp", 0x49},
    {"PgDn", 0x51},
    {"Ins", 0x52},
    {"Del", 0x53},
    {"C-Left", 0x73},
    {"C-Right", 0x74},
    {"C-Home", 0x77},
    {"C-End", 0x75},
    {"C-PgUp", 0x84},
    {"C-PgDn", 0x76},
    {"C-Up", 0x8D},
    {"C-Down", 0x91},
    {"C-Ins", 0x92},
    {"C-Del", 0x93},
    // A character the PC set has no byte for (kNoPcCharacter).
    {"NoPcChar", kScanNoPcCharacter},
};

// Alt with a letter: scan codes by letter A..Z.
constexpr std::array<uint8_t, 26> kAltLetter = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Gives -1 outside F1 to F12 or for an unknown modifier. F11 and F12 do not continue the run of
// the first ten but have pairs of their own: n = 12 with 'C' gives 0x89 + 1 = 0x8A.
int functionKeyScan(int n, char modifier) {
  if (n < 1 || n > 12) return -1;
  if (n <= 10) {
    switch (modifier) {
      case 0:
        return 0x3B + n - 1;
      case 'S':
        return 0x54 + n - 1;
      case 'C':
        return 0x5E + n - 1;
      case 'A':
        return 0x68 + n - 1;
    }
  } else {
    int i = n - 11;
    switch (modifier) {
      case 0:
        return 0x85 + i;
      case 'S':
        return 0x87 + i;
      case 'C':
        return 0x89 + i;
      case 'A':
        return 0x8B + i;
    }
  }
  return -1;
}

}  // namespace

int scanCodeFor(std::string_view name) {
  // Whole names come first: with its prefix cut off, "C-Left" would find nothing below.
  for (const auto& n : kNamedScans)
    if (n.name == name) return n.scan;
  if (name.size() == 5 && name.substr(0, 4) == "Alt-") {
    char c = name[4];
    if (std::isalpha(static_cast<unsigned char>(c)))
      return kAltLetter[static_cast<size_t>(std::toupper(static_cast<unsigned char>(c)) - 'A')];
    if (c >= '1' && c <= '9') return 0x78 + (c - '1');
    if (c == '0') return 0x81;
  }
  char modifier = 0;
  std::string_view f = name;
  // "S-F3" leaves modifier 'S' and "F3", which gives 0x54 + 2 = 0x56.
  if (f.size() > 2 && f[1] == '-' && (f[0] == 'S' || f[0] == 'C' || f[0] == 'A')) {
    modifier = f[0];
    f.remove_prefix(2);
  }
  if (f.size() >= 2 && f[0] == 'F') {
    int n = 0;
    for (char c : f.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
      n = n * 10 + (c - '0');
    }
    return functionKeyScan(n, modifier);
  }
  return -1;
}

// A '^' at the very end stands for itself. Letters after '^' give a keystroke with scan code 0, so
// "^M" is not the same keystroke as <Enter>, which has 0x1C.
std::vector<Keystroke> parseKeys(std::string_view keys) {
  std::vector<Keystroke> out;
  for (size_t i = 0; i < keys.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(keys[i]);
    if (c == '^' && i + 1 < keys.size()) {
      unsigned char k = static_cast<unsigned char>(keys[++i]);
      if (k == '?') {
        out.push_back({0x7F, 0x0E});
      } else {
        k = static_cast<unsigned char>(std::toupper(k));
        if (k < '@' || k > '_') throw std::invalid_argument("bad control key in key notation");
        out.push_back({static_cast<uint8_t>(k - '@'), 0});
      }
    } else if (c == '<') {
      size_t end = keys.find('>', i);
      if (end == std::string_view::npos) throw std::invalid_argument("unclosed <name>");
      std::string_view name = keys.substr(i + 1, end - i - 1);
      i = end;
      if (name == "Esc")
        out.push_back({0x1B, 0x01});
      else if (name == "Enter")
        out.push_back({0x0D, 0x1C});
      else if (name == "Tab")
        out.push_back({0x09, 0x0F});
      else if (name == "BS")
        out.push_back({0x08, 0x0E});
      else if (name == "Break")
        out.push_back({0, 0});
      else if (name == "^")
        out.push_back({'^', 0});
      else if (name == "lt")
        out.push_back({'<', 0});
      else if (name.size() == 3 && name[0] == 'x') {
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
  // The whole text is parsed before the first step is added, so bad notation throws and leaves the
  // script as it was.
  for (const auto& k : parseKeys(keys)) script_.push_back(Step{k, {}});
}

void MemoryConsole::paste(std::string_view text) {
  // No key notation here: '^' and '<' are pasted as themselves.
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
    // Moved out and popped before the call, so an action that types or reads keys finds the script
    // without itself.
    auto action = std::move(script_.front().action);
    script_.pop_front();
    action();
  }
}

// Leaves actions alone: with one at the front it gives false even if keys follow, until a wait or
// a read runs it.
bool MemoryConsole::keystrokeWaiting() {
  ++polls_;
  if (keysLookAbsent_) return false;
  return !script_.empty() && !script_.front().action;
}

// Ignores the timeout and keysLookAbsent_: the next key counts as already there.
bool MemoryConsole::waitForKeystroke(int) {
  runActions();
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
