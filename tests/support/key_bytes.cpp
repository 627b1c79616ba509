/*
 * Turns key notation into the bytes an xterm-like terminal sends for those keys. terminalBytes
 * walks the string: ^X becomes a control byte, <name> is looked up by namedKey, and other
 * characters are copied. The helpers return an empty string for a key they do not know, and
 * terminalBytes turns that into an exception, so a mistyped key name fails the test at once.
 */
#include "support/key_bytes.h"

#include <cctype>
#include <stdexcept>

namespace kavrin::testing {

namespace {

struct NamedBytes {
  std::string_view name;
  std::string_view bytes;
};

// The last two entries are there because ^ and < start a notation of their own: <^> and <lt> give
// the plain characters.
constexpr NamedBytes kPlainKeys[] = {
    {"Up", "\x1b[A"},   {"Down", "\x1b[B"}, {"Right", "\x1b[C"}, {"Left", "\x1b[D"},
    {"Home", "\x1b[H"}, {"End", "\x1b[F"},  {"PgUp", "\x1b[5~"}, {"PgDn", "\x1b[6~"},
    {"Ins", "\x1b[2~"}, {"Del", "\x1b[3~"}, {"Esc", "\x1b"},     {"Enter", "\r"},
    {"Tab", "\t"},      {"BS", "\x7f"},     {"^", "^"},          {"lt", "<"},
};

// The CSI forms that take a modifier parameter: final byte, or number for ~.
struct ModifiableKey {
  std::string_view name;
  std::string_view number;  // "1" for the letter forms
  char final;
};

constexpr ModifiableKey kModifiable[] = {
    {"Up", "1", 'A'},   {"Down", "1", 'B'}, {"Right", "1", 'C'}, {"Left", "1", 'D'},
    {"Home", "1", 'H'}, {"End", "1", 'F'},  {"PgUp", "5", '~'},  {"PgDn", "6", '~'},
    {"Ins", "2", '~'},  {"Del", "3", '~'},
};

// xterm's function keys: F1..F4 are SS3 P..S, the rest CSI n ~.
constexpr std::string_view kFunctionNumbers[] = {"",   "",   "",   "",   "15", "17",
                                                 "18", "19", "20", "21", "23", "24"};

std::string functionKey(int n, char modifier) {
  if (n < 1 || n > 12) return {};
  // xterm's modifier parameter is 2 for Shift, 3 for Alt and 5 for Ctrl; 0 here means no modifier.
  const char mod = modifier == 'S' ? '2' : modifier == 'A' ? '3' : modifier == 'C' ? '5' : 0;
  if (n <= 4) {
    // F3 gives 'P' + 2, which is 'R'.
    const char final = static_cast<char>('P' + n - 1);
    if (!mod) return std::string("\x1bO") + final;
    return std::string("\x1b[1;") + mod + final;
  }
  // F5 reads index 4, "15", so plain F5 is ESC [15~ and Ctrl-F5 is ESC [15;5~. The empty entries
  // of the table are F1 to F4, handled above.
  std::string s = "\x1b[" + std::string(kFunctionNumbers[n - 1]);
  if (mod) s += std::string(";") + mod;
  return s + "~";
}

std::string namedKey(std::string_view name) {
  for (const auto& k : kPlainKeys)
    if (k.name == name) return std::string(k.bytes);
  // Alt is sent as an Esc before the character: <Alt-f> gives 1B 66.
  if (name.size() == 5 && name.substr(0, 4) == "Alt-") return std::string("\x1b") + name[4];
  // Two hex digits name a raw byte: <x9b> gives 9B. <x00> gives a string of one zero byte, which
  // is not empty and so counts as a known key.
  if (name.size() == 3 && name[0] == 'x')
    return std::string(1, static_cast<char>(std::stoi(std::string(name.substr(1)), nullptr, 16)));
  char modifier = 0;
  std::string_view base = name;
  if (base.size() > 2 && base[1] == '-' && (base[0] == 'S' || base[0] == 'C' || base[0] == 'A')) {
    modifier = base[0];
    base.remove_prefix(2);
  }
  // <C-Left> gives ESC [1;5D. With S- or A- these keys find no match and end as unknown; those two
  // modifiers work for the function keys only.
  if (modifier == 'C') {
    for (const auto& k : kModifiable)
      if (k.name == base) return "\x1b[" + std::string(k.number) + ";5" + k.final;
  }
  if (base.size() >= 2 && base[0] == 'F') {
    int n = 0;
    for (char c : base.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return {};
      n = n * 10 + (c - '0');
    }
    return functionKey(n, modifier);
  }
  return {};
}

}  // namespace

std::string terminalBytes(std::string_view keys) {
  std::string out;
  for (size_t i = 0; i < keys.size(); ++i) {
    const char c = keys[i];
    // A ^ at the very end has no partner and is copied as it is.
    if (c == '^' && i + 1 < keys.size()) {
      // Upper case first, so ^k and ^K are the same key: 'K' is 4B, less 40 gives 0B. ^? needs its
      // own case because '?' lies below '@'.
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
      // Moves to the closing >, which the loop's own step then passes.
      i = end;
      const std::string bytes = namedKey(name);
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
