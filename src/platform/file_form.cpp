#include "platform/file_form.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// Every glyph of the PC's upper half is a character below U+2600.
constexpr char32_t kUpperHalfGlyphsEnd = 0x2600;

// The way back for the upper half, built once from the glyphs themselves so
// that only the exact character of each byte has one: look-alikes, which
// would come back as another character, have none.
struct UpperHalfBytes {
  std::array<uint8_t, kUpperHalfGlyphsEnd> byteOf{};  // 0: none

  UpperHalfBytes() {
    for (int b = 0x80; b < 0x100; ++b) {
      char32_t ch = cp437ToUnicode(static_cast<uint8_t>(b));
      if (ch < kUpperHalfGlyphsEnd) byteOf[ch] = static_cast<uint8_t>(b);
    }
  }
};

// The PC byte of the upper half that shows exactly the character `ch`, or -1.
int exactUpperHalfByte(int32_t ch) {
  static const UpperHalfBytes table;
  if (ch < 0x80 || ch >= static_cast<int32_t>(kUpperHalfGlyphsEnd)) return -1;
  const uint8_t b = table.byteOf[static_cast<size_t>(ch)];
  return b ? b : -1;
}

// The length of the run of ASCII bytes at the front of [p, end), eight
// bytes at a time: most of a text is ASCII.
size_t asciiRun(const char* p, const char* end) {
  const char* start = p;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (word & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p < end && static_cast<uint8_t>(*p) < 0x80) ++p;
  return static_cast<size_t>(p - start);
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
    i += asciiRun(s.data() + i, s.data() + s.size());
    if (i == s.size()) break;
    auto lead = static_cast<uint8_t>(s[i]);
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
  // Whatever its form, a file keeps the mark it had and gets none it did
  // not have: an unchanged save gives its bytes back.
  form.endMark = hadEndMark;
  return form;
}

// The high bit of each byte of `x` that is zero, exactly (no borrow runs
// from one byte into the next).
uint64_t zeroBytes(uint64_t x) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The number of bytes of `x` that have their high bit set, when no other
// bit is (without a popcount instruction, which not every CPU has).
size_t highBits(uint64_t x) {
  return static_cast<size_t>(((x >> 7) * 0x0101010101010101ULL) >> 56);
}

size_t heldSize(std::string_view bytes, const FileForm& form) {
  std::string_view s = body(bytes, form);
  // Each LF gains its CR; a UTF-8 character of n bytes becomes one PC byte,
  // so only its continuation bytes (10xxxxxx) drop out. Counted eight bytes
  // at a time: this runs over every byte of every file loaded.
  constexpr uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0AULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  size_t lineFeeds = 0, continuations = 0;
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, sizeof w);
    lineFeeds += highBits(zeroBytes(w ^ kLineFeeds));
    continuations += highBits(w & ~(w << 1) & kHigh);
  }
  for (; i < s.size(); ++i) {
    const auto c = static_cast<uint8_t>(s[i]);
    lineFeeds += c == kLF;
    continuations += (c & 0xC0) == 0x80;
  }
  return s.size() + (form.lineEnds == LineEnds::kLf ? lineFeeds : 0) -
         (form.characters == Characters::kUtf8 ? continuations : 0);
}

// The next `byte` in [p, end), or end. A search is made again only once the
// last one found lies behind p, so that a line with many characters to
// translate is not searched once for each of them.
class NextByte {
 public:
  NextByte(char byte, bool wanted) : byte_(byte), wanted_(wanted) {}
  const char* at(const char* p, const char* end) {
    if (!wanted_) return end;
    if (!found_ || found_ < p) {
      const void* hit = std::memchr(p, byte_, static_cast<size_t>(end - p));
      found_ = hit ? static_cast<const char*>(hit) : end;
    }
    return found_;
  }

 private:
  char byte_;
  bool wanted_;
  const char* found_ = nullptr;
};

void toHeld(std::string_view bytes, const FileForm& form, uint8_t* out) {
  std::string_view s = body(bytes, form);
  const bool lf = form.lineEnds == LineEnds::kLf;
  const bool utf8 = form.characters == Characters::kUtf8;
  NextByte lineFeed(kLF, lf);
  const char* p = s.data();
  const char* const end = p + s.size();
  while (p < end) {
    // The run up to the next byte that changes is copied whole.
    const char* stop = lineFeed.at(p, end);
    const char* q = utf8 ? p + asciiRun(p, stop) : stop;
    std::memcpy(out, p, static_cast<size_t>(q - p));
    out += q - p;
    p = q;
    if (p == end) break;
    auto c = static_cast<uint8_t>(*p);
    if (c == kLF && lf) {
      *out++ = kCR;
      *out++ = kLF;
      ++p;
    } else {
      // A character beyond ASCII of a UTF-8 file (the form says all are
      // complete and have their PC byte; the length is bounded all the same).
      const size_t n =
          std::min<size_t>(std::max(utf8SequenceLength(c), 1), static_cast<size_t>(end - p));
      *out++ = static_cast<uint8_t>(exactUpperHalfByte(decodeUtf8(std::string_view(p, n))));
      p += n;
    }
  }
}

std::string toDisk(std::string_view held, const FileForm& form) {
  const bool lf = form.lineEnds == LineEnds::kLf;
  const bool utf8 = form.characters == Characters::kUtf8;
  // Written through a pointer into room for the longest result (three bytes
  // a character), then cut to size.
  std::string out(kByteOrderMark.size() + held.size() * (utf8 ? 3 : 1), '\0');
  char* o = out.data();
  if (form.byteOrderMark) o = std::copy(kByteOrderMark.begin(), kByteOrderMark.end(), o);
  const UpperHalfUtf8& table = upperHalfUtf8();
  NextByte carriageReturn(kCR, lf);
  const char* p = held.data();
  const char* const end = p + held.size();
  while (p < end) {
    const char* stop = carriageReturn.at(p, end);
    const char* q = utf8 ? p + asciiRun(p, stop) : stop;
    o = std::copy(p, q, o);
    p = q;
    if (p == end) break;
    auto c = static_cast<uint8_t>(*p);
    if (c == kCR && lf) {
      // Only the CR of a CR LF goes; a lone CR stays.
      if (p + 1 == end || p[1] != kLF) *o++ = kCR;
    } else if (c >= 0x80) {
      const auto& utf = table.bytes[c - 0x80];
      o = std::copy(utf.begin(), utf.begin() + table.length[c - 0x80], o);
    } else {
      *o++ = static_cast<char>(c);
    }
    ++p;
  }
  out.resize(static_cast<size_t>(o - out.data()));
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
