#include "platform/key_decoder.h"

#include <cctype>
#include <string>

#include "platform/cp437.h"
#include "platform/key_names.h"

namespace kavrin::platform {

namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kBel = 0x07;
// Either cancels a sequence or string under way.
constexpr uint8_t kCan = 0x18;
constexpr uint8_t kSub = 0x1A;

// The byte after Esc that opens a control string: OSC, DCS, APC, PM. Each
// ends with ST (Esc \); an OSC also with BEL, as xterm answers.
bool opensString(uint8_t c) {
  return c == ']' || c == 'P' || c == '_' || c == '^';
}

// How a key sequence is written.
enum class Form : uint8_t {
  kCsiLetter,  // ESC [ params letter        (ESC[A, ESC[1;5D)
  kCsiNumber,  // ESC [ number ; mod ~       (ESC[5~, ESC[3;5~), also rxvt's $ ^ @ endings
  kSs3,        // ESC O letter               (ESC OA, ESC OP, old ESC O5P)
  kLinuxF,     // ESC [ [ letter             (the Linux console's F1..F5)
};

// A key sequence and the PC key it stands for, named as in the key notation
// of the in-memory console ("Up", "C-Left", "S-F1"); the scan code comes from
// there. A name with a modifier already in it ignores the modifier parameter.
struct KeyForm {
  Form form;
  int code;  // the final byte, or the number of a kCsiNumber form
  std::string_view key;
};

// Every key sequence we know, from xterm, tmux, screen, rxvt and the Linux
// console (as their terminfo entries and manuals give them), in both the
// normal and the application cursor-key modes.
constexpr KeyForm kKeyForms[] = {
    {Form::kCsiLetter, 'A', "Up"},
    {Form::kCsiLetter, 'B', "Down"},
    {Form::kCsiLetter, 'C', "Right"},
    {Form::kCsiLetter, 'D', "Left"},
    {Form::kCsiLetter, 'H', "Home"},
    {Form::kCsiLetter, 'F', "End"},
    {Form::kCsiLetter, 'P', "F1"},
    {Form::kCsiLetter, 'Q', "F2"},
    {Form::kCsiLetter, 'R', "F3"},
    {Form::kCsiLetter, 'S', "F4"},
    {Form::kCsiLetter, 'Z', "S-Tab"},
    // rxvt: Shift with an arrow.
    {Form::kCsiLetter, 'a', "Up"},
    {Form::kCsiLetter, 'b', "Down"},
    {Form::kCsiLetter, 'c', "Right"},
    {Form::kCsiLetter, 'd', "Left"},

    {Form::kSs3, 'A', "Up"},
    {Form::kSs3, 'B', "Down"},
    {Form::kSs3, 'C', "Right"},
    {Form::kSs3, 'D', "Left"},
    {Form::kSs3, 'H', "Home"},
    {Form::kSs3, 'F', "End"},
    {Form::kSs3, 'P', "F1"},
    {Form::kSs3, 'Q', "F2"},
    {Form::kSs3, 'R', "F3"},
    {Form::kSs3, 'S', "F4"},
    {Form::kSs3, 'M', "Enter"},
    // rxvt: Ctrl with an arrow.
    {Form::kSs3, 'a', "C-Up"},
    {Form::kSs3, 'b', "C-Down"},
    {Form::kSs3, 'c', "C-Right"},
    {Form::kSs3, 'd', "C-Left"},

    {Form::kCsiNumber, 1, "Home"},
    {Form::kCsiNumber, 2, "Ins"},
    {Form::kCsiNumber, 3, "Del"},
    {Form::kCsiNumber, 4, "End"},
    {Form::kCsiNumber, 5, "PgUp"},
    {Form::kCsiNumber, 6, "PgDn"},
    {Form::kCsiNumber, 7, "Home"},
    {Form::kCsiNumber, 8, "End"},
    {Form::kCsiNumber, 11, "F1"},
    {Form::kCsiNumber, 12, "F2"},
    {Form::kCsiNumber, 13, "F3"},
    {Form::kCsiNumber, 14, "F4"},
    {Form::kCsiNumber, 15, "F5"},
    {Form::kCsiNumber, 17, "F6"},
    {Form::kCsiNumber, 18, "F7"},
    {Form::kCsiNumber, 19, "F8"},
    {Form::kCsiNumber, 20, "F9"},
    {Form::kCsiNumber, 21, "F10"},
    {Form::kCsiNumber, 23, "F11"},
    {Form::kCsiNumber, 24, "F12"},
    // The Linux console and rxvt: Shift with F1..F8 as F13..F20.
    {Form::kCsiNumber, 25, "S-F1"},
    {Form::kCsiNumber, 26, "S-F2"},
    {Form::kCsiNumber, 28, "S-F3"},
    {Form::kCsiNumber, 29, "S-F4"},
    {Form::kCsiNumber, 31, "S-F5"},
    {Form::kCsiNumber, 32, "S-F6"},
    {Form::kCsiNumber, 33, "S-F7"},
    {Form::kCsiNumber, 34, "S-F8"},

    {Form::kLinuxF, 'A', "F1"},
    {Form::kLinuxF, 'B', "F2"},
    {Form::kLinuxF, 'C', "F3"},
    {Form::kLinuxF, 'D', "F4"},
    {Form::kLinuxF, 'E', "F5"},
};

// Modifier bits as xterm encodes them in the parameter (parameter - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

const KeyForm* findForm(Form form, int code) {
  for (const auto& f : kKeyForms)
    if (f.form == form && f.code == code) return &f;
  return nullptr;
}

// Keystrokes of the keys that have a character code, as the PC keyboard gives them.
Keystroke charKey(uint8_t c) {
  switch (c) {
    case 0x00:
      return {0x00, 0x03};  // Ctrl-@: ascii 0 with its scan code, not Ctrl-Break
    case 0x08:
      return {0x08, 0x0E};
    case 0x09:
      return {0x09, 0x0F};
    case 0x0D:
      return {0x0D, 0x1C};
    case 0x1B:
      return {0x1B, 0x01};
    case 0x7F:
      return {0x7F, 0x0E};
    default:
      return {c, 0};
  }
}

// The keystroke of a named key with xterm modifier bits; {0,0} with ok false
// when the PC has no such key.
bool namedKey(std::string_view name, int mods, Keystroke& out) {
  if (name == "Enter") {
    out = charKey(0x0D);
    return true;
  }
  if (name == "S-Tab") {
    out = {0, 0x0F};
    return true;
  }
  std::string full(name);
  bool hasModifier = name.size() > 2 && name[1] == '-';
  if (!hasModifier && mods != 0) {
    if (mods & kMeta) mods |= kAlt;
    if (name[0] == 'F') {
      // A function key takes one modifier, the strongest as on the PC.
      if (mods & kAlt)
        full = "A-" + full;
      else if (mods & kCtrl)
        full = "C-" + full;
      else if (mods & kShift)
        full = "S-" + full;
    } else if (mods & kCtrl) {
      full = "C-" + full;
    }
  }
  int scan = scanCodeFor(full);
  if (scan < 0) return false;
  out = {0, static_cast<uint8_t>(scan)};
  return true;
}

bool isParamByte(uint8_t c) {
  return c >= 0x30 && c <= 0x3F;
}
bool isIntermediateByte(uint8_t c) {
  return c >= 0x20 && c <= 0x2F;
}
bool isFinalByte(uint8_t c) {
  return c >= 0x40 && c <= 0x7E;
}

// Splits "1;5" into numbers; false when the parameters hold anything but
// digits and semicolons (private markers, sub-parameters).
bool parseParams(std::string_view p, int* values, int maxValues, int& count) {
  count = 0;
  int v = 0;
  bool any = false;
  for (char ch : p) {
    if (ch >= '0' && ch <= '9') {
      v = v * 10 + (ch - '0');
      if (v > 9999) return false;
      any = true;
    } else if (ch == ';') {
      if (count == maxValues) return false;
      values[count++] = any ? v : 0;
      v = 0;
      any = false;
    } else {
      return false;
    }
  }
  if (count == maxValues) return false;
  values[count++] = any ? v : 0;
  return true;
}

// The modifier bits of an xterm modifier parameter (2 Shift, 3 Alt, 5 Ctrl ...).
int modsFromParam(int param) {
  return param >= 2 ? (param - 1) & 0x0F : 0;
}

constexpr std::string_view kPasteStart = "200";
constexpr std::string_view kPasteEnd = "\x1b[201~";
constexpr size_t kMaxSequence = 64;

}  // namespace

Keystroke KeyDecoder::takeKey() {
  Keystroke k = keys_.front();
  keys_.pop_front();
  return k;
}

void KeyDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  decode(false);
}

void KeyDecoder::timeout() {
  decode(true);
  string_ = false;
}

int KeyDecoder::timeoutMs() const {
  if (held_.empty()) return string_ ? kSequenceTimeoutMs : -1;
  if (held_.size() <= 2 && static_cast<uint8_t>(held_[0]) == kEsc) return kEscTimeoutMs;
  return kSequenceTimeoutMs;
}

void KeyDecoder::decode(bool atTimeout) {
  size_t pos = 0;
  while (pos < held_.size()) {
    std::string_view rest(held_.data() + pos, held_.size() - pos);
    size_t used = paste_    ? stepPaste(rest, atTimeout)
                  : string_ ? stepString(rest, atTimeout)
                            : stepKey(rest, atTimeout);
    if (used == 0) break;
    pos += used;
  }
  held_.erase(0, pos);
}

void KeyDecoder::pushChar(uint8_t c) {
  push(charKey(c));
}

size_t KeyDecoder::stepUtf8(std::string_view s, bool atTimeout, int& byte) {
  auto lead = static_cast<uint8_t>(s[0]);
  int n = utf8SequenceLength(lead);
  byte = kNotACharacter;
  if (n == 0) return 1;  // a stray byte: dropped
  size_t have = std::min<size_t>(s.size(), static_cast<size_t>(n));
  for (size_t i = 1; i < have; ++i)
    if ((static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return 1;  // broken: drop the lead only
  if (have < static_cast<size_t>(n)) return atTimeout ? have : 0;
  int32_t cp = decodeUtf8(s.substr(0, static_cast<size_t>(n)));
  if (cp >= 0)
    byte = charMap_ ? charMap_->take(static_cast<char32_t>(cp))
                    : unicodeToCp437(static_cast<char32_t>(cp));
  return static_cast<size_t>(n);
}

size_t KeyDecoder::stepKey(std::string_view s, bool atTimeout) {
  auto c = static_cast<uint8_t>(s[0]);
  if (c == kEsc) {
    if (s.size() == 1) {
      if (!atTimeout) return 0;
      pushChar(kEsc);
      return 1;
    }
    auto c1 = static_cast<uint8_t>(s[1]);
    if (c1 == '[') return stepCsi(s, atTimeout);
    if (c1 == 'O') return stepSs3(s, atTimeout);
    if (opensString(c1)) {
      // A terminal sends a control string in one piece; the two bytes alone,
      // with nothing behind them in time, were typed: Alt-P (Shift or Caps
      // Lock gives the capital), or Esc and the character.
      if (s.size() == 2) {
        if (!atTimeout) return 0;
        if (c1 != 'P') {
          pushChar(kEsc);
          return 1;
        }
      } else {
        string_ = true;
        return 2;
      }
    }
    if (std::isalnum(c1)) {
      // Alt with a letter or digit.
      std::string name = "Alt-";
      name.push_back(static_cast<char>(c1));
      push({0, static_cast<uint8_t>(scanCodeFor(name))});
      return 2;
    }
    // Esc followed by anything else: the Esc key, then that byte on its own.
    pushChar(kEsc);
    return 1;
  }
  if (c < 0x80) {
    pushChar(c);
    return 1;
  }
  int byte;
  size_t used = stepUtf8(s, atTimeout, byte);
  // A typed character whose CP437 byte is a control code would run a
  // command, so only the bytes from 0x80 up are typed; any other character
  // comes as the keystroke the editor beeps on.
  if (byte >= 0x80) {
    pushChar(static_cast<uint8_t>(byte));
  } else if (used > 0 && byte != kNotACharacter) {
    push(kNoPcCharacter);
  }
  return used;
}

size_t KeyDecoder::stepCsi(std::string_view s, bool atTimeout) {
  if (s.size() == 2) {
    if (!atTimeout) return 0;
    pushChar(kEsc);  // Esc then '[' typed quickly: both as typed
    return 1;
  }
  if (s[2] == 'M') {  // an X10 mouse report: ESC [ M and three raw bytes
    if (s.size() < 6) return atTimeout ? s.size() : 0;
    return 6;
  }
  if (s[2] == '[') {  // the Linux console's ESC [ [ A .. E
    if (s.size() < 4) return atTimeout ? s.size() : 0;
    if (const KeyForm* f = findForm(Form::kLinuxF, s[3])) {
      Keystroke k;
      if (namedKey(f->key, 0, k)) push(k);
    }
    return 4;
  }
  size_t i = 2;
  while (i < s.size() && isParamByte(static_cast<uint8_t>(s[i]))) ++i;
  size_t paramsEnd = i;
  // rxvt ends its Shift forms with '$', which the grammar counts as an
  // intermediate byte; right after the parameters we take it as the end.
  bool rxvtDollar = i < s.size() && s[i] == '$' && i > 2;
  if (!rxvtDollar)
    while (i < s.size() && isIntermediateByte(static_cast<uint8_t>(s[i]))) ++i;
  if (i == s.size()) {
    if (i > kMaxSequence) return s.size();
    return atTimeout ? s.size() : 0;
  }
  auto final = static_cast<uint8_t>(s[i]);
  if (!rxvtDollar && !isFinalByte(final))
    return i;  // malformed: drop what came before the odd byte
  size_t used = i + 1;
  if (i != paramsEnd && !rxvtDollar) return used;  // intermediates: nothing we know

  std::string_view params = s.substr(2, paramsEnd - 2);
  int values[4];
  int count;
  if (!parseParams(params, values, 4, count)) return used;

  if (final == '~' && params == kPasteStart) {
    paste_ = true;
    pasteAfterCr_ = false;
    return used;
  }
  const KeyForm* f = nullptr;
  int mods = 0;
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (final == '$') mods = kShift;
    if (final == '^') mods = kCtrl;
    if (final == '@') mods = kCtrl | kShift;
    if (count >= 2) mods |= modsFromParam(values[1]);
    f = findForm(Form::kCsiNumber, values[0]);
  } else {
    // ESC [ 1 ; 5 D: the first parameter is 1 (or absent), the second the modifier.
    if (count > 2 || (values[0] > 1)) return used;
    if (count == 2) mods = modsFromParam(values[1]);
    f = findForm(Form::kCsiLetter, final);
  }
  Keystroke k;
  if (f && namedKey(f->key, mods, k)) push(k);
  return used;
}

size_t KeyDecoder::stepSs3(std::string_view s, bool atTimeout) {
  if (s.size() == 2) {
    if (!atTimeout) return 0;
    push({0, static_cast<uint8_t>(scanCodeFor("Alt-O"))});
    return 2;
  }
  size_t i = 2;
  while (i < s.size() && isParamByte(static_cast<uint8_t>(s[i]))) ++i;
  if (i == s.size()) return atTimeout || i > kMaxSequence ? s.size() : 0;
  auto final = static_cast<uint8_t>(s[i]);
  if (!isFinalByte(final)) return i;
  int values[2];
  int count;
  int mods = 0;
  if (parseParams(s.substr(2, i - 2), values, 2, count)) {
    mods = modsFromParam(values[count - 1]);
    Keystroke k;
    if (const KeyForm* f = findForm(Form::kSs3, final); f && namedKey(f->key, mods, k)) push(k);
  }
  return i + 1;
}

size_t KeyDecoder::stepString(std::string_view s, bool atTimeout) {
  size_t i = 0;
  for (; i < s.size(); ++i) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c == kBel || c == kCan || c == kSub) {
      string_ = false;
      return i + 1;
    }
    if (c != kEsc) continue;
    if (i + 1 == s.size()) {
      if (atTimeout) break;
      return i;  // the dropped bytes; the Esc waits for the byte after it
    }
    string_ = false;
    // ST ends the string; any other Esc cuts it short and starts a sequence.
    if (s[i + 1] == '\\') return i + 2;
    return i > 0 ? i : stepKey(s, atTimeout);
  }
  return s.size();
}

size_t KeyDecoder::stepPaste(std::string_view s, bool atTimeout) {
  auto c = static_cast<uint8_t>(s[0]);
  if (c == kEsc) {
    if (s.substr(0, kPasteEnd.size()) == kPasteEnd) {
      paste_ = false;
      pasteAfterCr_ = false;
      return kPasteEnd.size();
    }
    if (s.size() < kPasteEnd.size() && kPasteEnd.substr(0, s.size()) == s && !atTimeout) return 0;
  }
  bool afterCr = pasteAfterCr_;
  pasteAfterCr_ = false;
  if (c == '\r' || c == '\n') {
    if (c == '\n' && afterCr) return 1;  // CR LF is one line break
    push({'\r', 0, true});
    pasteAfterCr_ = c == '\r';
    return 1;
  }
  if (c == 0) return 1;  // NUL has no place in the text as typed: dropped
  if (c < 0x80) {
    push({c, 0, true});
    return 1;
  }
  int byte;
  size_t used = stepUtf8(s, atTimeout, byte);
  if (used == 0) {
    pasteAfterCr_ = afterCr;
    return 0;
  }
  // As typed: a character that has no byte of the upper half, a glyph of a
  // control byte included, is not pasted as that byte; the engine counts
  // what it left out.
  if (byte >= 0x80) {
    push({static_cast<uint8_t>(byte), 0, true});
  } else if (byte != kNotACharacter) {
    push({kNoPcCharacter.ascii, kNoPcCharacter.scan, true});
  }
  return used;
}

}  // namespace kavrin::platform
