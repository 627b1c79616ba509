#include "support/key_bytes.h"

#include <cctype>
#include <stdexcept>

namespace kavrin::testing {

namespace {

struct NamedBytes {
  std::string_view name;
  std::string_view bytes;
};

// Keys that every one of the terminals sends alike.
constexpr NamedBytes kCommonKeys[] = {
    {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"}, {"Ins", "\x1b[2~"}, {"Del", "\x1b[3~"},
    {"Esc", "\x1b"},     {"Enter", "\r"},     {"Tab", "\t"},      {"BS", "\x7f"},
    {"^", "^"},          {"lt", "<"},
};

// The terminal-specific keys, from the terminfo entries. xterm and tmux give
// the Ctrl forms as xterm's modifier parameter (kLFT5=\E[1;5D ...). screen's
// entry has none: screen passes on what the terminal it runs in sends, which
// for an xterm is the same. The Linux console's default keymap sends the
// plain key's bytes for Ctrl with a cursor or editing key, so it has no Ctrl
// forms at all.
struct TerminalKeys {
  std::string_view term;
  NamedBytes keys[16];
};

constexpr TerminalKeys kTerminalKeys[] = {
    {"xterm-256color",
     {{"Up", "\x1bOA"},
      {"Down", "\x1bOB"},
      {"Right", "\x1bOC"},
      {"Left", "\x1bOD"},
      {"Home", "\x1bOH"},
      {"End", "\x1bOF"}}},
    {"tmux-256color",
     {{"Up", "\x1bOA"},
      {"Down", "\x1bOB"},
      {"Right", "\x1bOC"},
      {"Left", "\x1bOD"},
      {"Home", "\x1b[1~"},
      {"End", "\x1b[4~"}}},
    {"screen",
     {{"Up", "\x1bOA"},
      {"Down", "\x1bOB"},
      {"Right", "\x1bOC"},
      {"Left", "\x1bOD"},
      {"Home", "\x1b[1~"},
      {"End", "\x1b[4~"}}},
    {"linux",
     {{"Up", "\x1b[A"},
      {"Down", "\x1b[B"},
      {"Right", "\x1b[C"},
      {"Left", "\x1b[D"},
      {"Home", "\x1b[1~"},
      {"End", "\x1b[4~"},
      {"F1", "\x1b[[A"},
      {"F2", "\x1b[[B"},
      {"F3", "\x1b[[C"},
      {"F4", "\x1b[[D"},
      {"F5", "\x1b[[E"}}},
};

// The CSI forms that take xterm's modifier parameter: number ("1" for the
// letter forms) and final byte.
struct ModifiableKey {
  std::string_view name;
  std::string_view number;
  char final;
};

constexpr ModifiableKey kModifiable[] = {
    {"Up", "1", 'A'},   {"Down", "1", 'B'}, {"Right", "1", 'C'}, {"Left", "1", 'D'},
    {"Home", "1", 'H'}, {"End", "1", 'F'},  {"PgUp", "5", '~'},  {"PgDn", "6", '~'},
    {"Ins", "2", '~'},  {"Del", "3", '~'},
};

// Function keys: F1..F4 are SS3 P..S, the rest CSI n ~.
constexpr std::string_view kFunctionNumbers[] = {"",   "",   "",   "",   "15", "17",
                                                 "18", "19", "20", "21", "23", "24"};

const TerminalKeys& keysOf(std::string_view term) {
  for (const auto& t : kTerminalKeys)
    if (t.term == term) return t;
  throw std::invalid_argument("no key table for terminal type " + std::string(term));
}

std::string_view lookUp(const TerminalKeys& t, std::string_view name) {
  for (const auto& k : t.keys)
    if (!k.name.empty() && k.name == name) return k.bytes;
  for (const auto& k : kCommonKeys)
    if (k.name == name) return k.bytes;
  return {};
}

std::string functionKey(const TerminalKeys& t, int n, char modifier) {
  if (n < 1 || n > 12) return {};
  const char mod = modifier == 'S' ? '2' : modifier == 'A' ? '3' : modifier == 'C' ? '5' : 0;
  if (!mod) {
    if (std::string_view own = lookUp(t, "F" + std::to_string(n)); !own.empty())
      return std::string(own);
  }
  if (n <= 4) {
    const char final = static_cast<char>('P' + n - 1);
    if (!mod) return std::string("\x1bO") + final;
    return std::string("\x1b[1;") + mod + final;
  }
  std::string s = "\x1b[" + std::string(kFunctionNumbers[n - 1]);
  if (mod) s += std::string(";") + mod;
  return s + "~";
}

std::string namedKey(const TerminalKeys& t, std::string_view name) {
  if (std::string_view own = lookUp(t, name); !own.empty()) return std::string(own);
  if (name.size() == 5 && name.substr(0, 4) == "Alt-") return std::string("\x1b") + name[4];
  if (name.size() == 3 && name[0] == 'x')
    return std::string(1, static_cast<char>(std::stoi(std::string(name.substr(1)), nullptr, 16)));
  char modifier = 0;
  std::string_view base = name;
  if (base.size() > 2 && base[1] == '-' && (base[0] == 'S' || base[0] == 'C' || base[0] == 'A')) {
    modifier = base[0];
    base.remove_prefix(2);
  }
  if (modifier == 'C') {
    for (const auto& k : kModifiable) {
      if (k.name != base) continue;
      if (t.term == "linux") return std::string(lookUp(t, base));
      return "\x1b[" + std::string(k.number) + ";5" + k.final;
    }
  }
  if (base.size() >= 2 && base[0] == 'F') {
    int n = 0;
    for (char c : base.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return {};
      n = n * 10 + (c - '0');
    }
    return functionKey(t, n, modifier);
  }
  return {};
}

}  // namespace

std::string terminalBytes(std::string_view keys, std::string_view term) {
  const TerminalKeys& t = keysOf(term);
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    if (c == '^' && i + 1 < keys.size()) {
      const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(keys[++i])));
      if (k == '?') {
        out.push_back('\x7f');
      } else {
        if (k < '@' || k > '_') throw std::invalid_argument("bad control key in key notation");
        out.push_back(static_cast<char>(k - '@'));
      }
    } else if (c == '<') {
      const size_t end = keys.find('>', i);
      if (end == std::string_view::npos) throw std::invalid_argument("unclosed <name>");
      const std::string_view name = keys.substr(i + 1, end - i - 1);
      i = end;
      const std::string bytes = namedKey(t, name);
      if (bytes.empty())
        throw std::invalid_argument("no terminal bytes for <" + std::string(name) + ">");
      out += bytes;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace kavrin::testing
