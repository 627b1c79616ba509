#include "platform/key_decoder.h"

#include <cctype>
#include <string>

#include "platform/cp437.h"
#include "platform/scan_codes.h"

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

// Modifier bits as xterm encodes them in the parameter (parameter - 1).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// A key sequence and the PC keystroke it stands for, with the scan codes the
// same key gives with Shift, Ctrl or Alt held (0: the modifier changes
// nothing, as Shift with an arrow on the PC). A form that holds its modifier
// in itself (rxvt's Ctrl arrows, the Linux console's shifted F keys) ignores
// the modifier parameter.
struct KeyForm {
  Form form;
  uint8_t code;  // the final byte, or the number of a kCsiNumber form
  Keystroke key;
  uint8_t shift = 0, ctrl = 0, alt = 0;
};

constexpr Keystroke extended(uint8_t scanCode) {
  return {0, scanCode};
}
// An editing key: Ctrl gives its own scan code, Shift and Alt nothing.
constexpr KeyForm editKey(Form form, uint8_t code, uint8_t plain, uint8_t ctrl) {
  return {form, code, extended(plain), 0, ctrl, 0};
}
// A function key takes each modifier; with more than one the strongest
// counts, as on the PC.
constexpr KeyForm fnKey(Form form, uint8_t code, int n) {
  return {form,
          code,
          extended(functionKeyScan(n, FnModifier::kNone)),
          functionKeyScan(n, FnModifier::kShift),
          functionKeyScan(n, FnModifier::kCtrl),
          functionKeyScan(n, FnModifier::kAlt)};
}
// A form whose key is fixed, whatever modifier it reports.
constexpr KeyForm fixedKey(Form form, uint8_t code, Keystroke key) {
  return {form, code, key};
}
constexpr KeyForm shiftedFnKey(Form form, uint8_t code, int n) {
  return fixedKey(form, code, extended(functionKeyScan(n, FnModifier::kShift)));
}

using namespace scan;  // the table reads as the keyboard
constexpr Form kLetter = Form::kCsiLetter, kNumber = Form::kCsiNumber, kSs3 = Form::kSs3,
               kLinuxF = Form::kLinuxF;

// Every key sequence we know, from xterm, tmux, screen, rxvt and the Linux
// console (as their terminfo entries and manuals give them), in both the
// normal and the application cursor-key modes.
constexpr KeyForm kKeyForms[] = {
    editKey(kLetter, 'A', kUp, kCtrlUp),
    editKey(kLetter, 'B', kDown, kCtrlDown),
    editKey(kLetter, 'C', kRight, kCtrlRight),
    editKey(kLetter, 'D', kLeft, kCtrlLeft),
    editKey(kLetter, 'H', kHome, kCtrlHome),
    editKey(kLetter, 'F', kEnd, kCtrlEnd),
    fnKey(kLetter, 'P', 1),
    fnKey(kLetter, 'Q', 2),
    fnKey(kLetter, 'R', 3),
    fnKey(kLetter, 'S', 4),
    fixedKey(kLetter, 'Z', extended(kShiftTab)),
    // rxvt: Shift with an arrow.
    editKey(kLetter, 'a', kUp, kCtrlUp),
    editKey(kLetter, 'b', kDown, kCtrlDown),
    editKey(kLetter, 'c', kRight, kCtrlRight),
    editKey(kLetter, 'd', kLeft, kCtrlLeft),

    editKey(kSs3, 'A', kUp, kCtrlUp),
    editKey(kSs3, 'B', kDown, kCtrlDown),
    editKey(kSs3, 'C', kRight, kCtrlRight),
    editKey(kSs3, 'D', kLeft, kCtrlLeft),
    editKey(kSs3, 'H', kHome, kCtrlHome),
    editKey(kSs3, 'F', kEnd, kCtrlEnd),
    fnKey(kSs3, 'P', 1),
    fnKey(kSs3, 'Q', 2),
    fnKey(kSs3, 'R', 3),
    fnKey(kSs3, 'S', 4),
    fixedKey(kSs3, 'M', kEnterKey),
    // rxvt: Ctrl with an arrow.
    fixedKey(kSs3, 'a', extended(kCtrlUp)),
    fixedKey(kSs3, 'b', extended(kCtrlDown)),
    fixedKey(kSs3, 'c', extended(kCtrlRight)),
    fixedKey(kSs3, 'd', extended(kCtrlLeft)),

    editKey(kNumber, 1, kHome, kCtrlHome),
    editKey(kNumber, 2, kIns, kCtrlIns),
    editKey(kNumber, 3, kDel, kCtrlDel),
    editKey(kNumber, 4, kEnd, kCtrlEnd),
    editKey(kNumber, 5, kPgUp, kCtrlPgUp),
    editKey(kNumber, 6, kPgDn, kCtrlPgDn),
    editKey(kNumber, 7, kHome, kCtrlHome),
    editKey(kNumber, 8, kEnd, kCtrlEnd),
    fnKey(kNumber, 11, 1),
    fnKey(kNumber, 12, 2),
    fnKey(kNumber, 13, 3),
    fnKey(kNumber, 14, 4),
    fnKey(kNumber, 15, 5),
    fnKey(kNumber, 17, 6),
    fnKey(kNumber, 18, 7),
    fnKey(kNumber, 19, 8),
    fnKey(kNumber, 20, 9),
    fnKey(kNumber, 21, 10),
    fnKey(kNumber, 23, 11),
    fnKey(kNumber, 24, 12),
    // The Linux console and rxvt: Shift with F1..F8 as F13..F20.
    shiftedFnKey(kNumber, 25, 1),
    shiftedFnKey(kNumber, 26, 2),
    shiftedFnKey(kNumber, 28, 3),
    shiftedFnKey(kNumber, 29, 4),
    shiftedFnKey(kNumber, 31, 5),
    shiftedFnKey(kNumber, 32, 6),
    shiftedFnKey(kNumber, 33, 7),
    shiftedFnKey(kNumber, 34, 8),

    fixedKey(kLinuxF, 'A', extended(kF1)),
    fixedKey(kLinuxF, 'B', extended(functionKeyScan(2, FnModifier::kNone))),
    fixedKey(kLinuxF, 'C', extended(functionKeyScan(3, FnModifier::kNone))),
    fixedKey(kLinuxF, 'D', extended(functionKeyScan(4, FnModifier::kNone))),
    fixedKey(kLinuxF, 'E', extended(functionKeyScan(5, FnModifier::kNone))),
};

// The table by form and code, so that a sequence finds its key in one step.
struct FormIndex {
  // Entry + 1 in kKeyForms, 0 for none; codes are below 128.
  uint8_t at[4][128] = {};
};
constexpr FormIndex kFormIndex = [] {
  FormIndex index;
  for (size_t i = 0; i < std::size(kKeyForms); ++i)
    index.at[static_cast<int>(kKeyForms[i].form)][kKeyForms[i].code] = static_cast<uint8_t>(i + 1);
  return index;
}();

const KeyForm* findForm(Form form, int code) {
  if (code < 0 || code >= 128) return nullptr;
  const uint8_t at = kFormIndex.at[static_cast<int>(form)][code];
  return at == 0 ? nullptr : &kKeyForms[at - 1];
}

// The keystroke of a form with xterm modifier bits.
Keystroke formKey(const KeyForm& f, int mods) {
  if (mods & kMeta) mods |= kAlt;
  if ((mods & kAlt) && f.alt) return extended(f.alt);
  if ((mods & kCtrl) && f.ctrl) return extended(f.ctrl);
  if ((mods & kShift) && f.shift) return extended(f.shift);
  return f.key;
}

// Keystrokes of the keys that have a character code, as the PC keyboard gives them.
Keystroke charKey(uint8_t c) {
  switch (c) {
    case 0x00:
      return extended(kCtrlAt);  // Ctrl-@: ascii 0 with its scan code, not Ctrl-Break
    case 0x08:
      return kBackspaceKey;
    case 0x09:
      return kTabKey;
    case 0x0D:
      return kEnterKey;
    case 0x1B:
      return kEscKey;
    case 0x7F:
      return kCtrlBackspaceKey;
    default:
      return {c, 0};
  }
}

// Alt with a letter (either case) or a digit.
Keystroke altKey(uint8_t c) {
  if (c >= '0' && c <= '9') return extended(altDigitScan(c - '0'));
  return extended(kAltLetterScan[(c & 0x1F) - 1]);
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
    if (std::isalnum(c1)) {  // Alt with a letter or digit
      push(altKey(c1));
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
    if (const KeyForm* f = findForm(Form::kLinuxF, s[3])) push(f->key);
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
  if (f) push(formKey(*f, mods));
  return used;
}

size_t KeyDecoder::stepSs3(std::string_view s, bool atTimeout) {
  if (s.size() == 2) {
    if (!atTimeout) return 0;
    push(altKey('O'));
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
    if (const KeyForm* f = findForm(Form::kSs3, final)) push(formKey(*f, mods));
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
