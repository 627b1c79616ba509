#include "engine/screen/key_reading.h"

#include <cstring>
#include <iterator>

#include "engine/base/command_numbers.h"
#include "engine/base/installation_area.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/message_line.h"
#include "engine/screen/run_end.h"
#include "platform/pc_console.h"

namespace kavrin::engine {

namespace {

constexpr uint8_t kInterruptKey = kCtrlU;
constexpr uint8_t kDEL = 0x7F;

bool queued(const Workspace& w) {
  return w.params.pendingKeys && w.params.pendingKeys[0] != 0;
}

// The commands after InsertLine that enter a pasted line break, last first:
// down to the new line and to its start, so that auto-indent never adds to
// the indentation the pasted text brings.
constexpr int kLineStartAfterPaste[] = {kLineStart, kLineDown};

// Why a character found no byte in the text.
const char* noByteReason(Workspace& w) {
  return textChars(w).takesCharacters() ? "no free byte for more characters"
                                        : "the file is kept as bytes";
}

// Once the paste now coming in has stopped, says how many of its characters
// it left out (the paste may go on after a pause: the count then grows).
void notePasteLeftOut(Workspace& w) {
  if (w.pasteLeftOut == 0 || keyAvailable(w)) return;
  holdMessage(w, {"Pasted text: ", MessagePart::number(w.pasteLeftOut),
                  w.pasteLeftOut == 1 ? " character left out, " : " characters left out, ",
                  noByteReason(w)});
}

// A typed or pasted character that has no byte in the text and none free:
// a bell (one for a whole paste), and the reason once a run.
void characterLeftOut(Workspace& w) {
  if (w.pasteLeftOut > 0) {
    if (w.pasteLeftOut == 1) beep(w);
    notePasteLeftOut(w);
    return;
  }
  beep(w);
  if (w.mapFullSaid) return;
  w.mapFullSaid = true;
  holdMessage(w, {"Character not entered: ", noByteReason(w)});
}

// A byte of pasted text, entered through commands by number whatever keys
// the tables give them: a line break as InsertLine, LineDown and LineStart,
// a control byte through LiteralChar, anything else as a typed character.
CommandRead pastedText(Workspace& w, uint8_t byte) {
  notePasteLeftOut(w);
  // Prompts look at the sequence that gave a command; it is the pasted byte.
  w.keySeqLen = 1;
  w.keySeq[0] = byte;
  if (byte == kCR) {
    w.pasteSteps = std::size(kLineStartAfterPaste);
    return {CommandRead::kCommand, 0, kInsertLine};
  }
  if (isControl(byte) || byte == kDEL) {
    holdKey(w, byte);  // the key LiteralChar reads
    return {CommandRead::kCommand, 0, kLiteralChar};
  }
  return {CommandRead::kCharacter, byte, 0};
}

}  // namespace

bool keyAvailable(Workspace& w) {
  return queued(w) || pollKey(w);
}

namespace {

// Takes the first byte of the pending-key queue.
uint8_t takeQueued(Workspace& w) {
  uint8_t* q = w.params.pendingKeys;
  uint8_t k = q[0];
  size_t len = strnlen(reinterpret_cast<const char*>(q), 256);
  std::memmove(q, q + 1, len);  // the rest moves up, its NUL included
  return k;
}

// The next key whole: a queued byte (never 0, which ends the queue) as a key
// with that character code, else the keyboard's next keystroke.
platform::Keystroke getKeystroke(Workspace& w) {
  w.keyPasted = false;
  if (!queued(w)) return readKeystroke(w);
  return {takeQueued(w), 0};
}

// A key in the key stream: its character code, or 0 and its scan code.
struct KeyBytes {
  uint8_t bytes[2];
  int count;
  int used = 0;
  explicit KeyBytes(platform::Keystroke k) : bytes{k.ascii, k.scan}, count(k.ascii != 0 ? 1 : 2) {}
  bool left() const { return used < count; }
  uint8_t take() { return bytes[used++]; }
};

}  // namespace

uint8_t getKey(Workspace& w) {
  w.keyPasted = false;
  if (!queued(w)) return readKey(w);
  return takeQueued(w);
}

uint8_t foldKey(uint8_t k) {
  k = upper(k);
  return isUpperLetter(k) ? controlOf(k) : k;
}

KeyMatch matchKeys(const Workspace& w, const uint8_t* table) {
  if (!table) return {KeyMatch::kNone, 0};
  int index = 0;
  for (const uint8_t* e = table; *e != 0; e += 1 + *e, ++index) {
    int len = *e;
    if (len < w.keySeqLen) continue;
    bool match = true;
    for (int i = 0; i < w.keySeqLen && match; ++i) {
      uint8_t k = w.keySeq[i];
      if (i > 0 && e[i] != 0) k = foldKey(k);  // e[i] is the entry's preceding key byte
      match = (k == e[1 + i]);
    }
    if (match) return {len == w.keySeqLen ? KeyMatch::kExact : KeyMatch::kPrefix, index};
  }
  return {KeyMatch::kNone, 0};
}

bool echoPendingKeys(Workspace& w) {
  if (keyAvailable(w)) return false;
  w.echoWidth = 0;
  placeCursor(w, 0, 0);
  for (int i = 0; i < w.keySeqLen; ++i) {
    uint8_t k = w.keySeq[i];
    w.echoWidth = static_cast<uint8_t>(w.echoWidth + 2);
    if (w.screenOutput) selectAttr(w, kNormal);
    if (!isControl(k)) {
      putChar(w, k);
    } else {
      putChar(w, '^');
      putChar(w, shownAsLetter(k));
    }
  }
  return true;
}

CommandRead readCommand(Workspace& w) {
  if (w.pasteSteps != 0) return {CommandRead::kCommand, 0, kLineStartAfterPaste[--w.pasteSteps]};
  const platform::Keystroke first = getKeystroke(w);
  if (w.keyPasted) return pastedText(w, first.ascii);
  if (first.ascii >= 0x20 && first.ascii <= 0x7E) return {CommandRead::kCharacter, first.ascii, 0};
  // The tables hold a key as its bytes, an extended key as 0 and its scan
  // code. Both come in one read and are matched in turn; where the sequence
  // is decided at the 0, the scan code is left for the next read, as a key
  // of its own.
  KeyBytes key(first);
  w.keySeqLen = 1;
  w.keySeq[0] = key.take();
  auto holdRest = [&] {
    if (key.left()) holdKey(w, key.take());
  };
  const uint8_t* tables[] = {w.params.exitKeys, primaryKeyTable(w.setup.installArea),
                             secondaryKeyTable(w.setup.installArea)};
  for (;;) {
    KeyMatch m{KeyMatch::kNone, 0};
    int table = 0;
    for (; table < 3; ++table) {
      m = matchKeys(w, tables[table]);
      if (m.kind != KeyMatch::kNone) break;
    }
    if (m.kind == KeyMatch::kExact) {
      holdRest();
      if (table == 0) leave(w, static_cast<int16_t>(m.entry));
      return {CommandRead::kCommand, 0, m.entry};
    }
    // The sequence buffer holds three keys; a longer entry can never match.
    if (m.kind == KeyMatch::kNone || w.keySeqLen == sizeof w.keySeq) {
      holdRest();
      if (!isControl(w.keySeq[0])) return {CommandRead::kCharacter, w.keySeq[0], 0};
      if (w.keySeqLen == 2 && w.keySeq[0] == 0 && w.keySeq[1] == platform::kScanNoPcCharacter)
        characterLeftOut(w);
      return {CommandRead::kNothing, 0, 0};
    }
    // No echo between an extended key's two bytes: the second is there.
    if (key.left()) {
      w.keySeq[w.keySeqLen++] = key.take();
      continue;
    }
    bool shown = echoPendingKeys(w);
    key = KeyBytes(getKeystroke(w));
    w.keySeq[w.keySeqLen++] = key.take();
    if (shown && !key.left()) echoPendingKeys(w);
  }
}

void checkInterrupt(Workspace& w, uint8_t key) {
  if (key != kInterruptKey) return;
  failCommand(w, "*** INTERRUPTED", false);
}

}  // namespace kavrin::engine
