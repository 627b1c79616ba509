#include "make/error_texts.h"

#include <algorithm>

#include "platform/cp437.h"

namespace kavrin::make {

namespace {

// One process, one build at a time: the engine asks for the texts through a
// plain function.
std::vector<std::string>& texts() {
  static std::vector<std::string> t;
  return t;
}

// The texts as the tools wrote them, and the row they are cut for.
std::vector<std::string>& fullTexts() {
  static std::vector<std::string> t;
  return t;
}
// Which texts are cut yet: a text is cut when first asked for, so that a
// build with thousands of diagnostics opens the first file at once.
std::vector<uint8_t>& cutYet() {
  static std::vector<uint8_t> c;
  return c;
}
int& textRow() {
  static int width = 80;
  return width;
}

std::string cutFor(uint16_t number, std::string_view text) {
  const size_t prefix = std::string_view("Error : ").size() + std::to_string(number).size();
  const size_t rowWidth = static_cast<size_t>(std::max(textRow(), 0));
  return screenText(text, rowWidth > prefix ? rowWidth - prefix : 0);
}

uint8_t screenByte(char32_t ch) {
  switch (ch) {
    case U'\u2018':
    case U'\u2019':
      return '\'';
    case U'\u201C':
    case U'\u201D':
      return '"';
    default:
      break;
  }
  if (ch < 0x20) return ' ';
  const int b = platform::unicodeToCp437(ch);
  return b < 0 ? '?' : static_cast<uint8_t>(b);
}

}  // namespace

std::string screenText(std::string_view utf8, size_t width) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size() && out.size() < width) {
    int len = platform::utf8SequenceLength(static_cast<uint8_t>(utf8[i]));
    int32_t ch = -1;
    if (len > 0 && i + static_cast<size_t>(len) <= utf8.size())
      ch = platform::decodeUtf8(utf8.substr(i, static_cast<size_t>(len)));
    if (ch < 0) len = 1;  // a stray byte
    out += static_cast<char>(ch < 0 ? '?' : screenByte(static_cast<char32_t>(ch)));
    i += static_cast<size_t>(len);
  }
  // The text goes out NUL-terminated: a NUL byte of its own would end it.
  for (char& c : out)
    if (c == '\0') c = ' ';
  return out;
}

void setErrorTexts(const std::vector<Diagnostic>& diagnostics, int rowWidth) {
  std::vector<std::string>& t = texts();
  std::vector<std::string>& full = fullTexts();
  t.clear();
  full.clear();
  textRow() = rowWidth;
  const size_t count = std::min<size_t>(diagnostics.size(), UINT16_MAX);
  for (size_t i = 0; i < count; ++i) full.push_back(diagnostics[i].text);
  t.assign(count, std::string());
  cutYet().assign(count, 0);
}

void joinErrorTexts(const std::vector<uint16_t>& numbers) {
  const std::vector<std::string>& full = fullTexts();
  if (numbers.empty() || numbers[0] == 0 || numbers[0] > full.size()) return;
  std::string joined;
  for (uint16_t n : numbers) {
    if (n == 0 || n > full.size()) continue;
    if (!joined.empty()) joined += "; ";
    joined += full[n - 1u];
  }
  texts()[numbers[0] - 1u] = cutFor(numbers[0], joined);
  cutYet()[numbers[0] - 1u] = 1;
}

const char* errorText(uint16_t number) {
  std::vector<std::string>& t = texts();
  if (number == 0 || number > t.size()) return "";
  if (!cutYet()[number - 1u]) {
    t[number - 1u] = cutFor(number, fullTexts()[number - 1u]);
    cutYet()[number - 1u] = 1;
  }
  return t[number - 1u].c_str();
}

}  // namespace kavrin::make
