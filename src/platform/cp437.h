// The PC character set (code page 437) against Unicode: the glyph each of the
// 256 bytes shows on the PC screen, and the way back for typed characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin::platform {

// The Unicode character that shows the glyph of a CP437 byte. The control
// bytes have their PC glyphs (0x01 is a smiling face, 0x7F a house); 0x00
// shows a blank and gives U+0020.
char32_t cp437ToUnicode(uint8_t byte);

// The CP437 byte whose glyph is the given character, or -1 when CP437 has
// none. ASCII maps to itself; a few look-alikes (U+03B2, U+03BC, U+2126 ...)
// map to the PC glyph that stands for them.
int unicodeToCp437(char32_t ch);

// The bytes as they may be given to a terminal in a line of plain text: each
// UTF-8 character as it is, except that a control character (C0, DEL, C1)
// and every byte that is not part of a UTF-8 character show as the glyph of
// that byte (a BEL as U+2022, LF as U+25D9), so that no byte of a file name
// can ring the bell, move the cursor or start an escape sequence.
std::string printableText(std::string_view bytes);

// The PC byte that shows the character at `at` of a name (or any text of
// this platform), `at` moved past it: a UTF-8 character whose glyph is in the
// PC's upper half gives that byte; every other byte stands for itself, as its
// own glyph. `at` must be before the text's end.
uint8_t shownPcByte(std::string_view text, size_t& at);

// Appends the UTF-8 encoding of a character.
void appendUtf8(std::string& out, char32_t ch);

// The number of bytes of a UTF-8 sequence that starts with `lead`, or 0 when
// `lead` cannot start one (a continuation byte or 0xF8 and above).
int utf8SequenceLength(uint8_t lead);

// Decodes one complete UTF-8 sequence; gives -1 for a malformed one (bad
// continuation, overlong form, surrogate or beyond U+10FFFF).
int32_t decodeUtf8(std::string_view seq);

}  // namespace kavrin::platform
