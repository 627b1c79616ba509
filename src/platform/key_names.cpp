/*
 * Turns key sequences and scan codes into readable names and reads such text back. Both directions
 * share two tables, one of names by scan code, built on first use, and a short list of named
 * character codes. A sequence is written as key names, ^X controls, plain characters and <xHH>
 * bytes, and the parser takes the same notation. The compact form checks itself by parsing its own
 * result, so a change to the notation has to be made on both sides.
 */
#include "platform/key_names.h"

#include <array>
#include <charconv>
#include <utility>

namespace kavrin::platform {

namespace {

// The text in double quotes; built by appending, since g++ 12 at -O3 warns
// falsely (-Wrestrict) of "literal" + std::string.
std::string inQuotes(std::string_view text) {
  std::string out = "\"";
  out.append(text).append("\"");
  return out;
}

struct NamedScan {
  uint8_t scan;
  const char* name;
};

// These texts are parsed as well as shown, so renaming a key also changes what input is accepted.
constexpr NamedScan kEditingKeys[] = {
    {0x03, "Ctrl-@"},    {0x0F, "Shift-Tab"},  {0x47, "Home"},     {0x48, "Up"},
    {0x49, "PgUp"},      {0x4B, "Left"},       {0x4D, "Right"},    {0x4F, "End"},
    {0x50, "Down"},      {0x51, "PgDn"},       {0x52, "Ins"},      {0x53, "Del"},
    {0x73, "Ctrl-Left"}, {0x74, "Ctrl-Right"}, {0x75, "Ctrl-End"}, {0x76, "Ctrl-PgDn"},
    {0x77, "Ctrl-Home"}, {0x84, "Ctrl-PgUp"},  {0x8D, "Ctrl-Up"},  {0x91, "Ctrl-Down"},
    {0x92, "Ctrl-Ins"},  {0x93, "Ctrl-Del"},   {0x82, "Alt--"},    {0x83, "Alt-="},
};

// Every scan code's name, "" for codes the PC keyboard does not send.
const std::array<std::string, 256>& names() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (const NamedScan& k : kEditingKeys) t[k.scan] = k.name;
    for (int i = 0; i < 26; ++i)
      t[kAltLetterScan[i]] = std::string("Alt-") + static_cast<char>('A' + i);
    for (int i = 0; i <= 9; ++i) t[altDigitScan(i)] = "Alt-" + std::to_string(i);
    // Indexed by the value cast to FnModifier below, so the order must match that enum.
    const char* mods[] = {"", "Shift-", "Ctrl-", "Alt-"};
    for (int m = 0; m < 4; ++m)
      for (int n = 1; n <= 12; ++n)
        t[functionKeyScan(n, static_cast<FnModifier>(m))] =
            std::string(mods[m]).append("F").append(std::to_string(n));
    return t;
  }();
  return table;
}

// The first bytes that read better by their key's name than as ^X.
struct NamedByte {
  uint8_t byte;
  const char* name;
};
// Matching is case-sensitive: "DEL" is the single byte 0x7F, while "Del" is 0 and scan code 0x53.
constexpr NamedByte kNamedBytes[] = {
    {0x0D, "Enter"}, {0x09, "Tab"}, {0x08, "Backspace"}, {0x1B, "Esc"}, {0x7F, "DEL"},
};

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string_view scanCodeName(uint8_t scanCode) {
  return names()[scanCode];
}

std::optional<uint8_t> scanCodeOf(std::string_view name) {
  // An empty name would otherwise match the first code that has no name.
  if (name.empty()) return std::nullopt;
  const auto& t = names();
  for (int s = 0; s < 256; ++s)
    if (t[s] == name) return static_cast<uint8_t>(s);
  return std::nullopt;
}

// Names are set off by spaces and the rest runs together: 0x0B, 0, 0x48 gives "^K Up".
std::string keySequenceName(const KeySequence& keys) {
  std::string out;
  bool lastWasName = false;
  auto addName = [&](std::string_view name) {
    if (!out.empty()) out += ' ';
    out += name;
    lastWasName = true;
  };
  auto addPlain = [&](const std::string& s) {
    if (lastWasName) out += ' ';
    out += s;
    lastWasName = false;
  };
  for (int i = 0; i < keys.length; ++i) {
    uint8_t b = keys.bytes[i];
    // A 0 byte and a named scan code make one key, so both are consumed here. A 0 with no such
    // code after it comes out as ^@.
    if (b == 0 && i + 1 < keys.length && !scanCodeName(keys.bytes[i + 1]).empty()) {
      addName(scanCodeName(keys.bytes[++i]));
      continue;
    }
    if (i == 0) {
      bool named = false;
      for (const NamedByte& n : kNamedBytes)
        if (n.byte == b) {
          addName(n.name);
          named = true;
        }
      if (named) continue;
    }
    if (b < 0x20)
      addPlain(std::string{'^', static_cast<char>(b + 0x40)});
    else if (b < 0x7F && b != ' ' && b != '<')
      addPlain(std::string(1, static_cast<char>(b)));
    else
      addPlain(hexByteName(b));
  }
  return out;
}

// Without spaces, neighbours can merge or change meaning. Bytes 0x0D, 0x78 give "Enterx", which
// parses back as 0x0D, 0x18 because a letter after Enter is folded to its control code; the
// mismatch makes the result "<x0D><x78>".
std::string compactKeySequenceName(const KeySequence& keys) {
  std::string out;
  for (char c : keySequenceName(keys))
    if (c != ' ') out += c;
  ParsedKey back = parseKeySequence(out);
  if (back.keys && *back.keys == keys) return out;
  out.clear();
  for (int i = 0; i < keys.length; ++i) out += hexByteName(keys.bytes[i]);
  return out;
}

std::string hexByteName(uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {'<', 'x', kDigits[byte >> 4], kDigits[byte & 0xF], '>'};
}

std::optional<uint8_t> parseHexByte(std::string_view digits) {
  unsigned v = 0;
  if (digits.size() != 2) return std::nullopt;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, v, 16);
  // from_chars stops without an error at the first character that is no hex digit, so "4G" is
  // caught only by the end check.
  if (error != std::errc() || end != digits.data() + 2) return std::nullopt;
  return static_cast<uint8_t>(v);
}

// On failure only the error text explains the result and keys stays unset, since it is assigned at
// the very end.
ParsedKey parseKeySequence(std::string_view text) {
  ParsedKey result;
  KeySequence seq;
  auto add = [&](uint8_t b) {
    // Bytes past the third are counted but not stored, so the final message can give the full
    // length.
    if (seq.length < 3) seq.bytes[seq.length] = b;
    ++seq.length;
  };
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '^' && i + 1 < text.size()) {
      char k = text[i + 1];
      if (k == '?') {
        add(0x7F);
      } else {
        // Either case works: "^k" becomes 'K' (0x4B), less '@' (0x40), which is 0x0B.
        if (k >= 'a' && k <= 'z') k = static_cast<char>(k - 'a' + 'A');
        if (k < '@' || k > '_')
          return fail("\"^" + std::string(1, text[i + 1]) + "\" is no control key");
        add(static_cast<uint8_t>(k - '@'));
      }
      i += 2;
      continue;
    }
    if (c == '<') {
      size_t end = text.find('>', i);
      std::string_view inner = text.substr(i + 1, end == text.npos ? 0 : end - i - 1);
      std::optional<uint8_t> v;
      if (end == text.npos || inner.size() != 3 || (inner[0] != 'x' && inner[0] != 'X') ||
          !(v = parseHexByte(inner.substr(1))))
        return fail(inQuotes(text.substr(i)) + " is no byte; write a byte as <xHH>");
      add(*v);
      i = end + 1;
      continue;
    }
    // The longest key name that starts here, else a single character. A
    // name's bytes: 0 and a scan code, or one byte.
    size_t best = 0;
    int nameBytes[2] = {-1, -1};
    // The search goes on after a match because a longer name may follow: "F12" must not be read as
    // F1 and a 2.
    for (size_t len = 1; i + len <= text.size(); ++len) {
      std::string_view word = text.substr(i, len);
      if (auto s = scanCodeOf(word)) {
        best = len;
        nameBytes[0] = 0;
        nameBytes[1] = *s;
      }
      for (const NamedByte& n : kNamedBytes)
        if (word == n.name) {
          best = len;
          nameBytes[0] = n.byte;
          nameBytes[1] = -1;
        }
    }
    if (best > 1 || (best == 1 && !isLetter(c))) {
      for (int b : nameBytes)
        if (b >= 0) add(static_cast<uint8_t>(b));
      i += best;
      continue;
    }
    // Stops an unknown name such as "Foo" from being read as loose letters.
    if (seq.length == 0 && text.size() > 1 && text[1] != '^' && text[1] != '<')
      return fail(inQuotes(text) + " is no key kavrin knows");
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E)
      return fail(inQuotes(text) + " holds a byte that is no key; write it as <xHH>");
    // After a 0 the letter is a scan code and stays as it is: "^@H" gives 0, 0x48, the same bytes
    // as "Up".
    if (seq.length > 0 && isLetter(c) && seq.bytes[seq.length - 1] != 0) {
      // After a key with a character code the matcher folds letters to their
      // control codes, so a letter is stored as one.
      add(static_cast<uint8_t>((c & 0x1F)));
      result.lettersTurnedToControl = true;
    } else {
      add(static_cast<uint8_t>(c));
    }
    ++i;
  }
  if (seq.length == 0) return fail("no key given");
  if (seq.length > 3)
    return fail(inQuotes(text) + " is " + std::to_string(seq.length) +
                " bytes; a key sequence holds 1 to 3");
  result.keys = seq;
  return result;
}

// Gives -1 for an unknown name, which no scan code can equal. Short prefixes are expanded before
// the lookup, so "C-Left" is found as "Ctrl-Left", 0x73.
int scanCodeFor(std::string_view name) {
  if (name == "NoPcChar") return kScanNoPcCharacter;
  // Alt with a letter in either case.
  if (name.size() == 5 && name.starts_with("Alt-") && name[4] >= 'a' && name[4] <= 'z')
    return scanCodeFor(std::string("Alt-") + static_cast<char>(name[4] - 'a' + 'A'));
  constexpr std::pair<std::string_view, std::string_view> kShort[] = {
      {"C-", "Ctrl-"}, {"S-", "Shift-"}, {"A-", "Alt-"}};
  for (const auto& [shortForm, longForm] : kShort) {
    if (name.starts_with(shortForm)) {
      const std::optional<uint8_t> scan =
          scanCodeOf(std::string(longForm) + std::string(name.substr(shortForm.size())));
      return scan ? *scan : -1;
    }
  }
  const std::optional<uint8_t> scan = scanCodeOf(name);
  return scan ? *scan : -1;
}

}  // namespace kavrin::platform
