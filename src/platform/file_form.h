// The forms a text file takes on disk against the one form the editor holds
// its text in (lines ended by CR LF, one PC byte per character), and the exact
// translation between the two.
//
// A Linux text file ends its lines with LF and writes its characters in
// UTF-8; a PC file ends them with CR LF and holds PC bytes. The form is
// decided once for the whole file, before anything is translated, and only
// where the way back gives the very same bytes: an LF file is one without any
// CR, a UTF-8 file is valid UTF-8 whose characters beyond ASCII each have a
// byte in the file's character map (platform/char_map.h): their own PC byte,
// or one given to them. Anything else is held byte for byte, as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/char_map.h"

namespace kavrin::platform {

// How lines end on disk. In the editor every line ends in CR LF.
enum class LineEnds : uint8_t {
  kCrLf,  // as held: the file's bytes are taken as they stand
  kLf,    // each LF on disk is a CR LF in the editor
};

// How characters are written on disk. In the editor every character is one
// PC byte.
enum class Characters : uint8_t {
  kBytes,  // one byte each, as held
  kUtf8,   // each byte beyond ASCII is its character in the map, in UTF-8
};

// The form of one file: how Load translated it and how Save writes it back.
// The default is the platform's form, which new files take.
struct FileForm {
  LineEnds lineEnds = LineEnds::kLf;
  Characters characters = Characters::kUtf8;
  // Save writes the end-of-file mark behind the text (see end_mark.h): set
  // when the file had its mark when loaded, or when the PC form is chosen
  // (asItStands()); never for a new file.
  bool endMark = false;
  // A UTF-8 byte-order mark stands before the text on disk; it is not part
  // of the text in the editor.
  bool byteOrderMark = false;
  // The file is valid UTF-8 but holds more characters the PC set lacks
  // than its map has free bytes, so it is held byte for byte. A typed
  // character beyond ASCII would make it invalid UTF-8 and is refused.
  bool foreignUtf8 = false;
  // For such a file: the bytes that were free for those characters.
  uint8_t freeBytes = 0;
  // The file held no character beyond ASCII on loading.
  bool asciiOnly = false;

  // The PC's own form, for a file taken as it stands: CR LF, bytes, the
  // end-of-file mark written on save.
  static FileForm asItStands() {
    return {LineEnds::kCrLf, Characters::kBytes, true, false, false, 0, false};
  }

  // Saves with CR LF line ends (the --crlf option); the characters and the
  // end-of-file mark keep their form.
  void forceCrLf() { lineEnds = LineEnds::kCrLf; }
  // Saves with LF line ends and without the end-of-file byte (the --lf
  // option); the characters keep their form.
  void forceLf() {
    lineEnds = LineEnds::kLf;
    endMark = false;
  }
  // True when a typed or pasted PC byte must be refused: beyond ASCII in a
  // file kept as bytes for its UTF-8, which that byte would make invalid.
  bool refusesTyped(uint8_t c) const { return c >= 0x80 && foreignUtf8; }

  bool operator==(const FileForm&) const = default;
};

// The form of a file whose bytes (after the end-of-file cut) are `bytes`;
// `hadEndMark` tells whether the cut found a mark. `map` becomes the file's
// character map: every character of a UTF-8 file taken, or the plain PC map.
FileForm detectForm(std::string_view bytes, bool hadEndMark, CharMap& map);

// The number of bytes the file's text takes in the editor in form `form`.
size_t heldSize(std::string_view bytes, const FileForm& form);

// Translates the file's bytes into the editor's form, writing heldSize()
// bytes at `out`. `form` must be the one detectForm gave for these bytes
// (or a form it gave for a file they are part of), and `map` must hold every
// character of a UTF-8 form.
void toHeld(std::string_view bytes, const FileForm& form, const CharMap& map, uint8_t* out);

// The bytes to write for the held text `held` in form `form`: its byte-order
// mark, the text translated back through `map`, and no end-of-file byte
// (the caller adds it where form.endMark says).
std::string toDisk(std::string_view held, const FileForm& form, const CharMap& map);

// The form in words, as the README's "File forms" section names them, for
// example "LF line ends, UTF-8" or "CR LF line ends, bytes as they stand,
// end-of-file mark".
std::string formWords(const FileForm& form);

// What the message row says about the form when editing starts, or "" for a
// file in the editor's own form: "LF line ends and UTF-8 kept", "Kept as
// bytes: more than 120 characters the editor has no room for", and so on.
std::string formNotice(const FileForm& form);

// The offset in the held text of a place in the file as it is on disk:
// `line` and `byteColumn` count from 1, the column in bytes of the file
// (a UTF-8 character of two bytes counts two, as `map` writes it). A line
// beyond the last gives the text's end, a column beyond its line gives the
// line's end (its CR).
size_t heldOffsetOfFilePlace(std::string_view held, const FileForm& form, const CharMap& map,
                             uint32_t line, uint32_t byteColumn);

}  // namespace kavrin::platform
