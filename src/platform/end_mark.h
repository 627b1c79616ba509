// The end-of-file mark of PC text files, and the one rule for it that every
// file the editors read or write follows: the edited file, block files, the
// files of kavrin-make and the rescue files.
//
// Reading: a file's text ends at the first mark within its last
// kEndMarkSpan bytes; the mark and whatever follows it (often more marks,
// padding to a record's end) are not text. A mark further from the end is
// an ordinary character of the text.
//
// Writing: the mark goes behind the text only where the file's form asks for
// it (the file had its mark when it was read, or the PC form was chosen).
// Because reading cuts at the first mark near the end, a text that itself
// holds the byte within the last kEndMarkSpan bytes of its file would not be
// read back whole; endsEarlyWhenRead() tells the writers so before they write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin::platform {

// The end-of-file mark (^Z).
inline constexpr uint8_t kEndMark = 0x1A;
// How far from the end of a file a mark is taken for the end of its text.
inline constexpr size_t kEndMarkSpan = 512;

// A file's bytes split at the mark.
struct MarkedText {
  std::string_view text;  // the bytes in front of the mark, or all of them
  bool marked = false;    // a mark ended the text
};

// The text of a file whose bytes are `fileBytes`, by the rule of reading.
MarkedText cutAtEndMark(std::string_view fileBytes);

// The bytes to write for a file whose text is `diskText` (already in the
// file's form): the mark appended when `withMark`.
void appendEndMark(std::string& diskText, bool withMark);

// True when a file written as `diskText` (with the mark when `withMark`)
// would not be read back as that whole text: the text holds a mark within
// the last kEndMarkSpan bytes of the file.
bool endsEarlyWhenRead(std::string_view diskText, bool withMark);

}  // namespace kavrin::platform
