/*
 * Builds repeatable sample text and runs one editor over it in a private temporary directory.
 * sampleText() draws its lines from a fixed-seed generator and sampleLines() cuts whole lines from
 * the full-size result, so equal sizes give equal bytes. A BenchEditor owns its directory from
 * construction to destruction; in between the order is writeFile(), open(), which loads that file,
 * then run(), which plays the console's script.
 */
#include "bench_editor.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/base/workspace.h"

namespace kavrin::bench {

namespace {

constexpr const char* kWords[] = {
    "a",         "an",      "the",       "of",        "to",       "in",         "is",
    "it",        "on",      "as",        "by",        "or",       "and",        "for",
    "not",       "but",     "all",       "can",       "new",      "one",        "two",
    "file",      "line",    "text",      "word",      "page",     "block",      "space",
    "mark",      "start",   "end",       "keep",      "write",    "read",       "copy",
    "move",      "delete",  "insert",    "cursor",    "screen",   "window",     "column",
    "buffer",    "command", "program",   "editor",    "printer",  "memory",     "record",
    "position",  "replace", "search",    "options",   "whole",    "backwards",  "global",
    "between",   "because", "although",  "therefore", "however",  "afterwards", "meanwhile",
    "carefully", "quickly", "directory", "extension", "keyboard", "character",  "attribute",
    "monday",    "morning", "evening",   "letter",    "answer",   "question",   "number",
    "value",     "count",   "total",     "result",    "error",    "warning",    "message",
    "(see",      "below)",  "above,",    "first,",    "then",     "again.",     "done.",
    "x",         "y",       "i",         "j",         "n",        "0",          "1",
    "42",        "1024",    "3.14",      "=",         "+",        "-",          "*",
    "return",    "if",      "else",      "while",     "int",      "char",       "void",
};
constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];

// A small deterministic generator (xorshift), the same on every machine.
struct Rng {
  // The state must not start at zero, which the shifts and XORs would keep at zero. Another seed,
  // or one more draw anywhere, changes the sample texts.
  uint32_t s = 0x2545F491u;
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Words up to `width` characters, single blanks between them.
std::string words(Rng& r, size_t width) {
  std::string s;
  while (s.size() < width) {
    std::string_view w = kWords[static_cast<size_t>(r.below(static_cast<int>(kWordCount)))];
    if (!s.empty()) {
      // Stops at the first word that does not fit, so the result can fall short of `width`;
      // padTo() makes up an exact length.
      if (s.size() + 1 + w.size() > width) break;
      s += ' ';
    }
    // Cuts only a first word longer than the whole width: at width 8 "directory" becomes
    // "director".
    if (s.size() + w.size() > width) w = w.substr(0, width - s.size());
    s += w;
  }
  return s;
}

std::string randomLine(Rng& r) {
  int kind = r.below(100);
  if (kind < 8) return {};  // a blank line between paragraphs
  std::string indent;
  if (kind < 25) {
    indent.assign(static_cast<size_t>(1 + r.below(3)), '\t');  // code-like
  } else if (kind < 32) {
    indent = "    ";
  }
  size_t width = kind < 90 ? static_cast<size_t>(20 + r.below(59))   // 20..78
                           : static_cast<size_t>(79 + r.below(22));  // a few past the window
  // Each TAB is charged eight columns: width 30 with three TABs leaves 6 for words. At width 20
  // the unsigned subtraction would wrap, so the body gets 8 instead.
  std::string body = words(r, width > indent.size() * 8 ? width - indent.size() * 8 : 8);
  return indent + body;
}

std::string padTo(std::string s, size_t n) {
  while (s.size() < n) s += s.size() % 7 == 6 ? ' ' : 'z';
  s.resize(n);
  return s;
}

}  // namespace

std::string sampleText(size_t bytes) {
  Rng r;
  std::string text = padTo(words(r, 50), 50) + "\r\n";
  while (bytes > text.size() && bytes - text.size() > 110) text += randomLine(r) + "\r\n";
  // A random line takes at most 102 bytes with its CR LF, so the loop's margin of 110 prevents
  // overshooting. The rest becomes one line of exact length.
  size_t left = bytes > text.size() ? bytes - text.size() : 0;
  if (left >= 2) {
    text += padTo(words(r, left - 2), left - 2) + "\r\n";
  } else if (left == 1) {
    text += 'z';
  }
  // Shortens the text for sizes under 52, which the opening line alone exceeds.
  text.resize(bytes);
  return text;
}

std::string sampleLines(size_t bytes) {
  std::string t = sampleText(kFullText);
  if (bytes >= t.size()) return t;
  // An LF at index bytes - 1 still fits: a limit of 52 keeps the first line, 51 gives an empty
  // string.
  size_t cut = t.rfind('\n', bytes - 1);
  return cut == std::string::npos ? std::string() : t.substr(0, cut + 1);
}

int lineCount(std::string_view text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// When `n` is past the end, gives the position after the last LF.
size_t lineOffset(std::string_view text, int n) {
  size_t p = 0;
  for (int line = 1; line < n; ++line) {
    size_t lf = text.find('\n', p);
    if (lf == std::string_view::npos) return p;
    p = lf + 1;
  }
  return p;
}

BenchEditor::BenchEditor() {
  // In $TMPDIR when set, so that the saving figures can be taken on a
  // tmpfs as well as on a disk that flushes.
  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/kavrin-bench-XXXXXX";
  // mkdtemp overwrites the X's in place, so `dir_` is taken from `templ` only afterwards.
  if (!mkdtemp(templ.data()))
    throw std::runtime_error("cannot make a directory for the bench file");
  dir_ = templ;
  file_ = dir_ / "sample.txt";
}

BenchEditor::~BenchEditor() {
  // With an error code a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void BenchEditor::writeFile(std::string_view text) {
  std::ofstream out(file_, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void BenchEditor::open(uint16_t modeFlags) {
  // Static, so a pointer to it stays valid after open() returns.
  static const uint8_t kNoExitKeys[1] = {0};
  if (ed.Init(console, engine::kWorkspaceSize, 1, 1, 80, 24, modeFlags, "", kNoExitKeys, nullptr) !=
      0)
    throw std::runtime_error("Init failed");
  if (ed.Load(file_.string()) != instance::kLoaded) throw std::runtime_error("Load failed");
  ed.Reset();
}

int16_t BenchEditor::run() {
  try {
    return ed.Run("");
  } catch (const platform::KeyScriptExhausted&) {
    return -2;
  }
}

}  // namespace kavrin::bench
