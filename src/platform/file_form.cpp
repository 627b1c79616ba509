#include "platform/file_form.h"

#include <array>

#include "platform/cp437.h"

namespace kavrin::platform {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The UTF-8 form of each PC byte of the upper half, built once: saving looks
// every such byte up here.
struct UpperHalfUtf8 {
  std::array<std::array<char, 3>, 128> bytes{};
  std::array<uint8_t, 128> length{};

  UpperHalfUtf8() {
    for (int b = 0x80; b < 0x100; ++b) {
      std::string s;
      appendUtf8(s, cp437ToUnicode(static_cast<uint8_t>(b)));
      length[b - 0x80] = static_cast<uint8_t>(s.size());
      for (size_t i = 0; i < s.size(); ++i) bytes[b - 0x80][i] = s[i];
    }
  }
};

const UpperHalfUtf8& upperHalfUtf8() {
  static const UpperHalfUtf8 table;
  return table;
}

// The PC byte of the upper half that shows exactly the character `ch`, or -1.
// Look-alikes are refused: the way back would give another character.
int exactUpperHalfByte(int32_t ch) {
  int b = unicodeToCp437(static_cast<char32_t>(ch));
  if (b < 0x80 || cp437ToUnicode(static_cast<uint8_t>(b)) != static_cast<char32_t>(ch)) return -1;
  return b;
}

bool startsWithMark(std::string_view bytes) {
  return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
}

// What the bytes hold as UTF-8.
struct Utf8Scan {
  bool valid = true;       // every sequence is well formed
  bool anyUpper = false;   // at least one character beyond ASCII
  bool allInPcSet = true;  // each such character has an exact PC byte
};

Utf8Scan scanUtf8(std::string_view s) {
  Utf8Scan scan;
  size_t i = 0;
  while (i < s.size()) {
    auto lead = static_cast<uint8_t>(s[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    int n = utf8SequenceLength(lead);
    int32_t ch = n > 0 && i + static_cast<size_t>(n) <= s.size()
                     ? decodeUtf8(s.substr(i, static_cast<size_t>(n)))
                     : -1;
    if (ch < 0) {
      scan.valid = false;
      return scan;
    }
    scan.anyUpper = true;
    if (exactUpperHalfByte(ch) < 0) scan.allInPcSet = false;
    i += static_cast<size_t>(n);
  }
  return scan;
}

// The bytes that carry characters: without the byte-order mark of a UTF-8
// file.
std::string_view body(std::string_view bytes, const FileForm& form) {
  return form.byteOrderMark ? bytes.substr(kByteOrderMark.size()) : bytes;
}

}  // namespace

FileForm detectForm(std::string_view bytes, bool hadEndMark) {
  FileForm form;
  const bool lf = bytes.find(kCR) == std::string_view::npos;
  const bool mark = startsWithMark(bytes);
  const Utf8Scan scan = scanUtf8(mark ? bytes.substr(kByteOrderMark.size()) : bytes);
  const bool utf8 = scan.valid && scan.allInPcSet && (scan.anyUpper || lf);
  form.lineEnds = lf ? LineEnds::kLf : LineEnds::kCrLf;
  form.characters = utf8 ? Characters::kUtf8 : Characters::kBytes;
  form.byteOrderMark = utf8 && mark;
  form.foreignUtf8 = scan.valid && scan.anyUpper && !scan.allInPcSet;
  // A file taken as it stands gets its mark as the editor always wrote it;
  // a translated one keeps what it had, so an unchanged save gives it back.
  form.endMark = lf || utf8 ? hadEndMark : true;
  return form;
}

size_t heldSize(std::string_view bytes, const FileForm& form) {
  std::string_view s = body(bytes, form);
  size_t size = s.size();
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c == kLF && form.lineEnds == LineEnds::kLf) ++size;
    // A UTF-8 character of n bytes becomes one PC byte; only its
    // continuation bytes (10xxxxxx) drop out.
    if (form.characters == Characters::kUtf8 && (c & 0xC0) == 0x80) --size;
  }
  return size;
}

void toHeld(std::string_view bytes, const FileForm& form, uint8_t* out) {
  std::string_view s = body(bytes, form);
  const bool lf = form.lineEnds == LineEnds::kLf;
  const bool utf8 = form.characters == Characters::kUtf8;
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c == kLF && lf) {
      *out++ = kCR;
      *out++ = kLF;
      ++i;
    } else if (c >= 0x80 && utf8) {
      int n = utf8SequenceLength(c);
      *out++ =
          static_cast<uint8_t>(exactUpperHalfByte(decodeUtf8(s.substr(i, static_cast<size_t>(n)))));
      i += static_cast<size_t>(n);
    } else {
      *out++ = c;
      ++i;
    }
  }
}

std::string toDisk(std::string_view held, const FileForm& form) {
  std::string out;
  out.reserve(held.size() + held.size() / 4 + kByteOrderMark.size());
  if (form.byteOrderMark) out += kByteOrderMark;
  const bool lf = form.lineEnds == LineEnds::kLf;
  const bool utf8 = form.characters == Characters::kUtf8;
  const UpperHalfUtf8& table = upperHalfUtf8();
  for (size_t i = 0; i < held.size(); ++i) {
    auto c = static_cast<uint8_t>(held[i]);
    if (c == kCR && lf && i + 1 < held.size() && held[i + 1] == kLF) continue;
    if (c >= 0x80 && utf8) {
      out.append(table.bytes[c - 0x80].data(), table.length[c - 0x80]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string formWords(const FileForm& form) {
  std::string words = form.lineEnds == LineEnds::kLf ? "LF line ends" : "CR LF line ends";
  words += form.characters == Characters::kUtf8 ? ", UTF-8" : ", bytes as they stand";
  if (form.byteOrderMark) words += ", byte-order mark";
  if (form.endMark) words += ", end-of-file mark";
  return words;
}

std::string formNotice(const FileForm& form) {
  const bool lf = form.lineEnds == LineEnds::kLf;
  const bool utf8 = form.characters == Characters::kUtf8;
  const char* foreign = "Kept as bytes: characters the editor cannot show";
  if (lf && utf8) return "LF line ends and UTF-8 kept";
  if (lf && form.foreignUtf8) return std::string("LF line ends kept. ") + foreign;
  if (lf) return "LF line ends kept";
  if (utf8) return "UTF-8 kept";
  if (form.foreignUtf8) return foreign;
  return {};
}

size_t heldOffsetOfFilePlace(std::string_view held, const FileForm& form, uint32_t line,
                             uint32_t byteColumn) {
  const bool utf8 = form.characters == Characters::kUtf8;
  size_t p = 0;
  // The start of the line: skip line - 1 line feeds.
  for (uint32_t l = 1; l < line; ++l) {
    size_t lf = held.find(kLF, p);
    if (lf == std::string_view::npos) return held.size();
    p = lf + 1;
  }
  size_t lineEnd = held.find(kLF, p);
  if (lineEnd == std::string_view::npos) lineEnd = held.size();
  // The CR of a CR LF ends the line too: a column beyond it lands on it.
  if (lineEnd > p && lineEnd < held.size() && held[lineEnd - 1] == kCR) --lineEnd;
  const UpperHalfUtf8& table = upperHalfUtf8();
  // Walk the columns on disk: a held byte beyond ASCII in a UTF-8 file takes
  // the bytes of its character.
  uint32_t column = 1;
  while (p < lineEnd) {
    auto c = static_cast<uint8_t>(held[p]);
    uint32_t width = c >= 0x80 && utf8 ? table.length[c - 0x80] : 1;
    if (byteColumn < column + width) return p;
    column += width;
    ++p;
  }
  return lineEnd;
}

}  // namespace kavrin::platform
