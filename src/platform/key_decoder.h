// Turns the bytes a terminal sends for keys into PC keystrokes.
//
// We decode the terminal's sequences ourselves instead of going through a
// curses library: the library lost keys depending on TERM, while the forms
// that xterm, tmux, screen, rxvt and the Linux console send are few and
// fixed. CSI and SS3 sequences are cut out by their grammar, so a sequence we
// do not know is dropped whole and never typed as loose characters. So are
// what terminals send unasked: control strings (OSC, DCS, APC, PM) and mouse
// reports.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/pc_console.h"

namespace kavrin::platform {

// A pure decoder: bytes in, keystrokes out. Bytes that may be the start of a
// longer sequence (a lone Esc, half a sequence, part of a UTF-8 character) are
// held back until more bytes come or the caller reports a timeout.
//
// Inside a bracketed paste the text comes out byte by byte as keystrokes
// marked as pasted, each line break (CR, LF or CR LF) as one CR; the engine
// decides how to enter them, so that a rewritten key table cannot change
// what a paste does.
class KeyDecoder {
 public:
  // A lone Esc (or Esc and one more byte, which may be Alt with that key)
  // waits this long for the rest of a sequence.
  static constexpr int kEscTimeoutMs = 25;
  // Part of a longer sequence or character waits this long, since the
  // terminal sent it in one piece and only the line split it.
  static constexpr int kSequenceTimeoutMs = 250;

  // Decodes the bytes, appending keystrokes to the queue.
  void feed(std::string_view bytes);
  // No more bytes came in time: resolves what is held back (a lone Esc
  // becomes the Esc key; half a sequence or an unended control string is
  // dropped).
  void timeout();
  // Milliseconds to wait for more bytes before calling timeout(), or -1
  // when nothing is held back.
  int timeoutMs() const;

  bool hasKey() const { return !keys_.empty(); }
  Keystroke takeKey();
  size_t keysQueued() const { return keys_.size(); }
  // True between the start and the end marks of a bracketed paste.
  bool inPaste() const { return paste_; }
  // The map typed characters take their bytes from (null: the PC set).
  void setCharMap(CharMap* map) { charMap_ = map; }

 private:
  void decode(bool atTimeout);
  size_t stepKey(std::string_view s, bool atTimeout);
  size_t stepPaste(std::string_view s, bool atTimeout);
  size_t stepCsi(std::string_view s, bool atTimeout);
  size_t stepSs3(std::string_view s, bool atTimeout);
  size_t stepString(std::string_view s, bool atTimeout);
  // What stepUtf8 gives for bytes that form no character (dropped).
  static constexpr int kNotACharacter = -2;
  // Decodes a UTF-8 character at the front of s into `byte` (its byte in the
  // map, taken where it has none yet; -1 when it has none, kNotACharacter
  // for malformed bytes); gives the bytes used, 0 when incomplete.
  size_t stepUtf8(std::string_view s, bool atTimeout, int& byte);
  void push(Keystroke k) { keys_.push_back(k); }
  void pushChar(uint8_t c);

  std::string held_;  // bytes received but not yet decoded
  std::deque<Keystroke> keys_;
  bool paste_ = false;
  bool pasteAfterCr_ = false;  // the last pasted byte was CR (so a LF after it is the same break)
  // Inside a control string: its bytes are dropped up to its end.
  bool string_ = false;
  CharMap* charMap_ = nullptr;
};

}  // namespace kavrin::platform
