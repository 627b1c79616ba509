#include "platform/file_form.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/char_map.h"
#include "platform/cp437.h"

namespace kavrin::platform {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

// True when the bytes are valid UTF-8; `anyUpper` tells whether they hold
// a character beyond ASCII.
bool validUtf8(std::string_view s, bool& anyUpper) {
  anyUpper = false;
  size_t i = 0;
  while (i < s.size()) {
    i += asciiRun(s.data() + i, s.data() + s.size());
    if (i == s.size()) break;
    auto lead = static_cast<uint8_t>(s[i]);
    int n = utf8SequenceLength(lead);
    int32_t ch = n > 0 && i + static_cast<size_t>(n) <= s.size()
                     ? decodeUtf8(s.substr(i, static_cast<size_t>(n)))
                     : -1;
    if (ch < 0) return false;
    anyUpper = true;
    i += static_cast<size_t>(n);
  }
  return true;
}

// The bytes that carry characters: without the byte-order mark of a UTF-8
// file.
std::string_view body(std::string_view bytes, const FileForm& form) {
  return form.byteOrderMark ? bytes.substr(kByteOrderMark.size()) : bytes;
}

}  // namespace

FileForm detectForm(std::string_view bytes, bool hadEndMark, CharMap& map) {
  FileForm form;
  const bool lf = bytes.find(kCR) == std::string_view::npos;
  const bool mark = startsWithMark(bytes);
  const std::string_view text = mark ? bytes.substr(kByteOrderMark.size()) : bytes;
  bool anyUpper = false;
  const bool valid = validUtf8(text, anyUpper);
  // Every character beyond ASCII gets a byte: its own PC byte, or one given
  // to it, as long as there are free bytes for all of them.
  map.reset(valid);
  int room = 0;
  const bool utf8 = valid && takeAll(map, text, &room);
  if (!utf8) map.reset(false);
  form.lineEnds = lf ? LineEnds::kLf : LineEnds::kCrLf;
  form.characters = utf8 ? Characters::kUtf8 : Characters::kBytes;
  form.byteOrderMark = utf8 && mark;
  form.foreignUtf8 = valid && !utf8;
  if (form.foreignUtf8) form.freeBytes = static_cast<uint8_t>(room);
  form.asciiOnly = valid && !anyUpper;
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

void toHeld(std::string_view bytes, const FileForm& form, const CharMap& map, uint8_t* out) {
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
      // complete and the map has a byte for each; the length is bounded all
      // the same).
      const size_t n =
          std::min<size_t>(std::max(utf8SequenceLength(c), 1), static_cast<size_t>(end - p));
      const int32_t ch = decodeUtf8(std::string_view(p, n));
      const int b = ch >= 0 ? map.byteOf(static_cast<char32_t>(ch)) : -1;
      *out++ = static_cast<uint8_t>(b >= 0 ? b : c);
      p += n;
    }
  }
}

std::string toDisk(std::string_view held, const FileForm& form, const CharMap& map) {
  const bool lf = form.lineEnds == LineEnds::kLf;
  const bool utf8 = form.characters == Characters::kUtf8;
  // Written through a pointer into room for the longest result (four bytes
  // a character), then cut to size.
  std::string out(kByteOrderMark.size() + held.size() * (utf8 ? 4 : 1), '\0');
  char* o = out.data();
  if (form.byteOrderMark) o = std::copy(kByteOrderMark.begin(), kByteOrderMark.end(), o);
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
      const std::string_view utf = map.utf8Of(c);
      o = std::copy(utf.begin(), utf.end(), o);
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
  std::string foreign = "Kept as bytes: more than " + std::to_string(form.freeBytes) +
                        " characters the editor has no room for";
  if (lf && utf8) return "LF line ends and UTF-8 kept";
  if (lf && form.foreignUtf8) return "LF line ends kept. " + foreign;
  if (lf) return "LF line ends kept";
  // A CR LF file of ASCII alone is in the editor's own form.
  if (utf8) return form.asciiOnly ? "" : "UTF-8 kept";
  if (form.foreignUtf8) return foreign;
  return {};
}

size_t heldOffsetOfFilePlace(std::string_view held, const FileForm& form, const CharMap& map,
                             uint32_t line, uint32_t byteColumn) {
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
  // Walk the columns on disk: a held byte beyond ASCII in a UTF-8 file takes
  // the bytes of its character.
  uint32_t column = 1;
  while (p < lineEnd) {
    auto c = static_cast<uint8_t>(held[p]);
    uint32_t width = c >= 0x80 && utf8 ? static_cast<uint32_t>(map.utf8Of(c).size()) : 1;
    if (byteColumn < column + width) return p;
    column += width;
    ++p;
  }
  return lineEnd;
}

}  // namespace kavrin::platform
