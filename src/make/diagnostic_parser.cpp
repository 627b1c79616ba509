// The forms are matched by hand, one pass over each line: a log can hold a
// million lines, most of them no place at all, and a regular expression
// engine tried line by line was slower than reading the log many times
// over. Lines are views into the output; only a line with terminal
// sequences in it is copied.
#include "make/diagnostic_parser.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "make/log_lines.h"
#include "make/place_names.h"
#include "platform/cp437.h"

namespace kavrin::make {

namespace {

// Longer lines are cut before matching: no place is that far into a line,
// and the text shown is far shorter.
constexpr size_t kMaxLineLength = 2048;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool startsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}
bool endsWith(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Reads a decimal number at `i`, moving past it; nullopt when none is there.
std::optional<uint32_t> number(std::string_view s, size_t& i) {
  if (i >= s.size() || !isDigit(s[i])) return std::nullopt;
  uint64_t n = 0;
  while (i < s.size() && isDigit(s[i])) {
    n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(s[i] - '0'), UINT32_MAX);
    ++i;
  }
  return static_cast<uint32_t>(n);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view extensionOf(std::string_view name) {
  const size_t slash = name.rfind('/');
  const size_t dot = name.rfind('.');
  if (dot == name.npos || (slash != name.npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

// How a place was written.
enum class PlaceForm : uint8_t {
  kColon,      // FILE:LINE[:COL]: with the rest after it
  kBareLine,   // FILE:LINE and nothing after: node's header
  kDotColumn,  // FILE:LINE.COL[-END]: bison
  kParen,      // FILE(LINE[,COL]) with the rest after it
};

// One reading of a line's start as a place.
struct Place {
  std::string_view name;
  uint32_t line = 0, column = 0;
  PlaceForm form = PlaceForm::kColon;
  std::string_view rest;  // after the place and its colon
};

// Reads a place in the colon forms with the name ending at the colon at
// `colon`.
std::optional<Place> colonPlaceAt(std::string_view s, size_t colon) {
  size_t i = colon + 1;
  Place p;
  p.name = s.substr(0, colon);
  const std::optional<uint32_t> line = number(s, i);
  if (!line) return std::nullopt;
  p.line = *line;
  if (i == s.size()) {
    p.form = PlaceForm::kBareLine;
    return p;
  }
  if (s[i] == '.') {  // bison: LINE.COL, LINE.COL-COL or LINE.COL-LINE.COL
    ++i;
    const std::optional<uint32_t> col = number(s, i);
    if (!col) return std::nullopt;
    if (i < s.size() && s[i] == '-') {
      ++i;
      if (!number(s, i)) return std::nullopt;
      if (i < s.size() && s[i] == '.') {
        ++i;
        if (!number(s, i)) return std::nullopt;
      }
    }
    if (i >= s.size() || s[i] != ':') return std::nullopt;
    p.column = *col;
    p.form = PlaceForm::kDotColumn;
    p.rest = s.substr(i + 1);
    return p;
  }
  if (s[i] != ':') return std::nullopt;
  ++i;
  // FILE:LINE:COL: takes the column; anything else after FILE:LINE: is the
  // rest as it stands (grep -n's matched line).
  size_t j = i;
  if (const std::optional<uint32_t> col = number(s, j); col && j < s.size() && s[j] == ':') {
    const std::string_view after = s.substr(j + 1);
    if (after.empty() || after[0] == ' ') {
      p.column = *col;
      p.rest = after;
      return p;
    }
  }
  p.rest = s.substr(i);
  return p;
}

// FILE(LINE) or FILE(LINE,COL), then a blank or a colon.
std::optional<Place> parenPlace(std::string_view s) {
  const size_t open = s.find('(');
  if (open == s.npos || open == 0) return std::nullopt;
  size_t i = open + 1;
  Place p;
  p.form = PlaceForm::kParen;
  p.name = s.substr(0, open);
  const std::optional<uint32_t> line = number(s, i);
  if (!line) return std::nullopt;
  p.line = *line;
  if (i < s.size() && s[i] == ',') {
    ++i;
    const std::optional<uint32_t> col = number(s, i);
    if (!col) return std::nullopt;
    p.column = *col;
  }
  if (i >= s.size() || s[i] != ')') return std::nullopt;
  ++i;
  if (i < s.size() && s[i] == ':') ++i;
  if (i >= s.size() || s[i] != ' ') return std::nullopt;
  p.rest = s.substr(i + 1);
  return p;
}

// GCC's excerpt of the source: "    5 | text", and under it "      | ^~~".
bool isGutterSource(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  if (!number(s, i)) return false;
  return startsWith(s.substr(i), " |");
}
bool isGutterMarker(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return i > 0 && startsWith(s.substr(i), "|");
}

// The display column (1-based) of the first caret in a line of blanks and
// markers: '^', or gfortran's '1'; 0 when the line is no such line.
uint32_t caretColumn(std::string_view s) {
  uint32_t column = 1;
  uint32_t caret = 0, firstTilde = 0;
  for (char c : s) {
    if (c == '^' || c == '1') {
      if (!caret) caret = column;
    } else if (c == '~') {
      if (!firstTilde) firstTilde = column;
    } else if (c != ' ' && c != '\t' && c != '2' && c != '+' && c != '-') {
      return 0;
    }
    column = c == '\t' ? (column + 7) / 8 * 8 + 1 : column + 1;
  }
  return caret ? caret : firstTilde;
}

// A line that only a caret line could follow: a source line quoted under
// a diagnostic.
enum class Await : uint8_t { kNothing, kFortranText, kNodeText };

class Parser {
 public:
  Parser(std::string_view startDir, ColumnUnit fallback)
      : names_(std::string(startDir)), fallback_(fallback) {}

  void line(std::string_view s);
  std::vector<Diagnostic> finish();
  // True while the next line must be read whatever it holds: an excerpt, a
  // message or a traceback is under way, or a message waits for its place.
  bool watching() const {
    return excerptOf_ || await_ != Await::kNothing || framesFrom_ || cmake_ || rustHeader_;
  }
  // True while Clang's "N errors generated." would settle columns.
  bool wantsClosingLine() const { return !undecided_.empty(); }
  // Lines were passed over unread.
  void skipped() { rustHeader_.reset(); }

 private:
  bool python(std::string_view s);
  bool cmake(std::string_view s);
  bool awaited(std::string_view s);
  bool excerpt(std::string_view s);
  void forms(std::string_view s);
  bool place(std::string_view s);
  std::optional<Place> bestPlace(std::string_view s, std::string& file);
  size_t add(Diagnostic d);
  void caretFound(uint32_t column);
  void endPython(std::string_view exceptionLine);
  void endCmake();

  std::string_view enteredDir() const {
    return dirs_.empty() ? std::string_view() : std::string_view(dirs_.back());
  }

  PlaceNames names_;
  ColumnUnit fallback_;
  std::vector<Diagnostic> found_;
  std::vector<std::string> dirs_;            // make's entered directories, innermost last
  std::vector<std::string> pendingContext_;  // for the next diagnostic
  std::optional<std::string> rustHeader_;    // the line before, when it was one
  // Compiler-form diagnostics whose unit is still open: "N errors
  // generated." makes them Clang's.
  std::vector<size_t> undecided_;
  // The quoted source line under the newest diagnostic, and the caret
  // line under that.
  std::optional<size_t> excerptOf_;
  int excerptStep_ = 0;
  bool excerptGutter_ = false;
  Await await_ = Await::kNothing;
  std::vector<size_t> awaiting_;  // the diagnostics waiting for that text
  // The first of a Python traceback's frames, outermost first until its
  // exception line turns them round.
  std::optional<size_t> framesFrom_;
  std::optional<Diagnostic> cmake_;  // a CMake message being read
  bool cmakeStack_ = false;
  bool rustHeaderNow_ = false;
};

size_t Parser::add(Diagnostic d) {
  d.context = std::move(pendingContext_);
  pendingContext_.clear();
  found_.push_back(std::move(d));
  return found_.size() - 1;
}

void Parser::line(std::string_view s) {
  rustHeaderNow_ = false;
  if (framesFrom_ && python(s)) return;
  if (cmake_ && cmake(s)) return;
  if (await_ != Await::kNothing && awaited(s)) return;
  if (excerptOf_ && excerpt(s)) return;
  forms(s);
  if (!rustHeaderNow_) rustHeader_.reset();
}

// Lines inside a traceback: more frames, their source and carets, then the
// exception line, which ends it.
bool Parser::python(std::string_view s) {
  if (startsWith(s, "  File \"")) return false;  // the next frame
  if (s.empty() || isBlank(s[0])) {
    if (excerptOf_) excerpt(s);
    return true;
  }
  endPython(s);
  return true;
}

void Parser::endPython(std::string_view exceptionLine) {
  excerptOf_.reset();
  const auto first = found_.begin() + static_cast<ptrdiff_t>(*framesFrom_);
  std::reverse(first, found_.end());
  for (auto it = first; it != found_.end(); ++it) it->text = std::string(exceptionLine);
  framesFrom_.reset();
}

// The lines of a CMake message: indented, with blank lines between, up to
// the next line at the margin.
bool Parser::cmake(std::string_view s) {
  if (!s.empty() && !isBlank(s[0])) {
    endCmake();
    return false;
  }
  const std::string_view t = trimmed(s);
  if (t == "Call Stack (most recent call first):") cmakeStack_ = true;
  if (!t.empty() && !cmakeStack_) {
    if (!cmake_->text.empty()) cmake_->text += ' ';
    cmake_->text += t;
  }
  return true;
}

void Parser::endCmake() {
  add(std::move(*cmake_));
  cmake_.reset();
  cmakeStack_ = false;
}

// The text for a place printed alone: gfortran's "Error: ..." below the
// excerpt, node's message after its caret and a blank line.
bool Parser::awaited(std::string_view s) {
  if (s.empty()) return true;
  const bool indented = isBlank(s[0]);
  if (await_ == Await::kFortranText) {
    if (indented) {
      if (excerptOf_) excerpt(s);
      return true;
    }
    for (std::string_view kind : {"Error: ", "Warning: ", "Fatal Error: "}) {
      if (startsWith(s, kind)) {
        for (size_t i : awaiting_) found_[i].text = std::string(s);
        awaiting_.clear();
        await_ = Await::kNothing;
        excerptOf_.reset();
        return true;
      }
    }
    // Another place of the same message, or the end of the form.
    await_ = Await::kNothing;
    awaiting_.clear();
    return false;
  }
  // node: the source line and the caret, then the message.
  if (excerptOf_) {
    excerpt(s);
    return true;
  }
  if (!indented) {
    for (size_t i : awaiting_) found_[i].text = std::string(s);
  }
  awaiting_.clear();
  await_ = Await::kNothing;
  return !indented;
}

// The source line under a diagnostic and the caret line under it.
bool Parser::excerpt(std::string_view s) {
  if (excerptStep_ == 1) {
    excerptGutter_ = isGutterSource(s);
    excerptStep_ = 2;
    // A line that is no gutter may still be the next diagnostic.
    return excerptGutter_;
  }
  const size_t at = *excerptOf_;
  excerptOf_.reset();
  uint32_t column = 0;
  if (excerptGutter_) {
    if (isGutterMarker(s)) {
      const size_t bar = s.find('|');
      // The excerpt starts after "| ".
      column = caretColumn(s.substr(std::min(s.size(), bar + 2)));
    }
  } else {
    column = caretColumn(s);
  }
  if (column == 0) return false;
  Diagnostic& d = found_[at];
  // The excerpt settles the unit: no closing line is waited for.
  if (!undecided_.empty() && undecided_.back() == at) undecided_.pop_back();
  if (!excerptGutter_ && d.unit == ColumnUnit::kDisplayFromIndent) {
    // Python's excerpt stands four blanks in.
    d.column = column > 4 ? column - 4 : 1;
  } else if (!excerptGutter_ && d.column != 0) {
    // A numbered column with a bare excerpt: Clang, which counts bytes.
    if (d.unit == ColumnUnit::kUnknown) d.unit = ColumnUnit::kBytes;
  } else {
    d.unit = ColumnUnit::kDisplay;
    d.column = column;
  }
  return true;
}

void Parser::forms(std::string_view s) {
  if (s.empty()) return;
  const char first = s[0];
  // Lines that hold no colon and are no traceback frame hold no place.
  const void* colon = std::memchr(s.data(), ':', s.size());
  if (!colon) {
    const bool frame = first == ' ' && startsWith(s, "  File \"");
    if (!frame && endsWith(s, " generated.") && !undecided_.empty()) {
      for (size_t i : undecided_)
        if (found_[i].unit == ColumnUnit::kUnknown) found_[i].unit = ColumnUnit::kBytes;
      undecided_.clear();
    } else if (frame || std::memchr(s.data(), '(', s.size())) {
      place(s);
    }
    return;
  }
  if (isBlank(first)) {
    // GCC: "                 from b.c:2:"; rustc's arrow and notes.
    const std::string_view t = trimmed(s);
    if (startsWith(t, "from ")) {
      pendingContext_.emplace_back(s);
    } else if (startsWith(t, "--> ")) {
      if (rustHeader_) place(s);
    } else if (startsWith(t, "= note: ") || startsWith(t, "= help: ")) {
      if (!found_.empty()) found_.back().context.emplace_back(s);
    } else if (startsWith(s, "  File \"")) {
      place(s);
    }
    return;
  }
  if (startsWith(s, "In file included from ")) {
    pendingContext_.emplace_back(s);
    return;
  }
  if ((startsWith(s, "error") || startsWith(s, "warning")) &&
      (s.find("]: ") != s.npos || s.find(": ") != s.npos)) {
    // rustc's message, whose place follows under it.
    const size_t word = s[0] == 'e' ? 5 : 7;
    if (s.size() > word && (s[word] == ':' || s[word] == '[')) {
      rustHeader_ = std::string(s);
      rustHeaderNow_ = true;
      return;
    }
  }
  if (first == 'C' && startsWith(s, "CMake ")) {
    if (place(s)) return;
  }
  // make's directory lines: "make[1]: Entering directory '/a'".
  const size_t firstColon = static_cast<const char*>(colon) - s.data();
  const std::string_view afterColon = s.substr(firstColon);
  for (std::string_view what : {": Entering directory ", ": Leaving directory "}) {
    if (startsWith(afterColon, what) && afterColon.size() > what.size() + 1) {
      std::string_view dir = afterColon.substr(what.size());
      if ((dir.front() == '\'' || dir.front() == '`') && dir.back() == '\'') {
        if (what[2] == 'E') {
          bool unused;
          dirs_.push_back(names_.resolve(dir.substr(1, dir.size() - 2),
                                         enteredDir().empty() ? names_.startDir() : enteredDir(),
                                         unused));
        } else if (!dirs_.empty()) {
          dirs_.pop_back();
        }
        return;
      }
    }
  }
  place(s);
}

// The reading of the line's start as a place whose name resolves best: of
// several (a name with colons in it), the longest that names an existing
// file, else the shortest. `file` gets the resolved name.
std::optional<Place> Parser::bestPlace(std::string_view s, std::string& file) {
  // A place needs a file: one that is there, or a name that can only be
  // one ("23" from a time of day is none).
  std::optional<Place> best;
  bool bestExists = false;
  size_t from = 0;
  for (;;) {
    const size_t colon = s.find(':', from);
    if (colon == s.npos) break;
    from = colon + 1;
    if (colon == 0) continue;
    std::optional<Place> p = colonPlaceAt(s, colon);
    if (!p || p->line == 0) continue;
    bool exists = false;
    std::string resolved = names_.resolve(p->name, enteredDir(), exists);
    if (exists || (!bestExists && !best && looksLikeFileName(p->name))) {
      best = p;
      bestExists = exists;
      file = std::move(resolved);
    }
  }
  if (!best) {
    best = parenPlace(s);
    if (!best || best->line == 0) return std::nullopt;
    file = names_.resolve(best->name, enteredDir(), bestExists);
    if (!bestExists && !looksLikeFileName(best->name)) return std::nullopt;
  }
  return best;
}

// Flake8's codes: pycodestyle (E, W, C) counts characters, pyflakes (F)
// the bytes of Python's syntax tree.
ColumnUnit linterUnit(std::string_view name, std::string_view text) {
  if (text.size() > 4 && text[0] >= 'A' && text[0] <= 'Z' && isDigit(text[1]) && isDigit(text[2]) &&
      isDigit(text[3]) && text[4] == ' ')
    return text[0] == 'F' ? ColumnUnit::kBytes : ColumnUnit::kChars;
  if (endsWith(text, "]") &&
      (text.find(" [SC") != text.npos || text.find(" [Error/") != text.npos ||
       text.find(" [Warning/") != text.npos))
    return ColumnUnit::kChars;
  const std::string_view ext = extensionOf(name);
  if (ext == "go" || ext == "py") return ext == "go" ? ColumnUnit::kBytes : ColumnUnit::kChars;
  if (ext == "rs" || ext == "sh" || ext == "bash" || ext == "js" || ext == "ts" || ext == "mjs" ||
      ext == "cjs" || ext == "jsx" || ext == "tsx")
    return ColumnUnit::kChars;
  return ColumnUnit::kUnknown;
}

// A compiler's "FILE:LINE:COL: error: ..." by the file's language: mypy and
// Go count bytes, ShellCheck and rustc characters; C and the rest are
// GCC's or Clang's, told apart by the excerpt or Clang's closing line.
ColumnUnit compilerUnit(std::string_view name, std::string_view text) {
  if (endsWith(text, "]") && text.find(" [SC") != text.npos) return ColumnUnit::kChars;
  const std::string_view ext = extensionOf(name);
  if (ext == "py" || ext == "pyi" || ext == "go") return ColumnUnit::kBytes;
  if (ext == "rs" || ext == "sh" || ext == "bash") return ColumnUnit::kChars;
  return ColumnUnit::kUnknown;
}

bool Parser::place(std::string_view s) {
  // Python: '  File "x.py", line 3, in f' or '  File "x.py", line 3'.
  if (startsWith(s, "  File \"")) {
    const size_t close = s.find("\", line ", 8);
    if (close == s.npos) return false;
    size_t n = close + 8;
    const std::optional<uint32_t> line = number(s, n);
    if (!line || *line == 0 || (n < s.size() && s[n] != ',')) return false;
    const std::string_view name = s.substr(8, close - 8);
    if (name.empty() || name[0] == '<') return false;  // "<stdin>", "<frozen runpy>"
    Diagnostic d;
    bool exists;
    d.file = names_.resolve(name, enteredDir(), exists);
    d.line = *line;
    d.unit = ColumnUnit::kDisplayFromIndent;
    const size_t frame = add(std::move(d));
    if (!framesFrom_) framesFrom_ = frame;
    excerptOf_ = frame;
    excerptStep_ = 1;
    return true;
  }
  // CMake: "CMake Error at CMakeLists.txt:6 (add_executable):".
  if (startsWith(s, "CMake ")) {
    const size_t at = s.find(" at ");
    if (at == s.npos || !endsWith(s, ":")) return false;
    const std::string_view kind = s.substr(6, at - 6);
    if (!startsWith(kind, "Error") && !startsWith(kind, "Warning") &&
        !startsWith(kind, "Deprecation"))
      return false;
    std::string_view where = s.substr(at + 4, s.size() - at - 5);
    if (const size_t paren = where.find(" ("); paren != where.npos) where = where.substr(0, paren);
    const size_t colon = where.rfind(':');
    if (colon == where.npos) return false;
    size_t i = colon + 1;
    const std::optional<uint32_t> line = number(where, i);
    if (!line || i != where.size()) return false;
    Diagnostic d;
    bool exists;
    d.file = names_.resolve(where.substr(0, colon), enteredDir(), exists);
    d.line = *line;
    cmake_ = std::move(d);
    return true;
  }
  // rustc: " --> FILE:LINE:COL" under "error[E0425]: ...".
  if (const std::string_view t = trimmed(s); startsWith(t, "--> ")) {
    if (!rustHeader_) return false;  // a secondary span's place
    const std::string_view where = t.substr(4);
    const size_t c2 = where.rfind(':');
    if (c2 == where.npos || c2 == 0) return false;
    const size_t c1 = where.rfind(':', c2 - 1);
    if (c1 == where.npos) return false;
    size_t i = c1 + 1, j = c2 + 1;
    const std::optional<uint32_t> line = number(where, i), col = number(where, j);
    if (!line || !col || i != c2 || j != where.size() || *line == 0) return false;
    Diagnostic d;
    bool exists;
    d.file = names_.resolve(where.substr(0, c1), enteredDir(), exists);
    d.line = *line;
    d.column = *col;
    d.unit = ColumnUnit::kChars;
    d.text = *rustHeader_;
    rustHeader_.reset();
    add(std::move(d));
    return true;
  }

  std::string file;
  const std::optional<Place> p = bestPlace(s, file);
  if (!p) return false;
  Diagnostic d;
  d.file = std::move(file);
  d.line = p->line;
  d.column = p->column;
  std::string_view rest = p->rest;
  bool compiler = false;
  switch (p->form) {
    case PlaceForm::kBareLine: {
      const size_t i = add(std::move(d));
      await_ = Await::kNodeText;
      awaiting_ = {i};
      excerptOf_ = i;
      excerptStep_ = 1;
      return true;
    }
    case PlaceForm::kDotColumn:
      d.unit = ColumnUnit::kDisplay;
      d.text = std::string(trimmed(rest));
      break;
    case PlaceForm::kParen:
      // Free Pascal names its summary at the end of the file: no place.
      if (startsWith(rest, "Fatal: There were ")) return false;
      if (startsWith(rest, "Error: ") || startsWith(rest, "Warning: ") ||
          startsWith(rest, "Fatal: ") || startsWith(rest, "Note: ") || startsWith(rest, "Hint: "))
        d.unit = ColumnUnit::kBytes;  // Free Pascal
      else if (startsWith(rest, "error TS") || startsWith(rest, "warning TS"))
        d.unit = ColumnUnit::kChars;  // tsc
      d.text = std::string(rest);
      compiler = d.unit == ColumnUnit::kUnknown;
      break;
    case PlaceForm::kColon: {
      if (rest.empty()) {
        // gfortran: the place alone, the excerpt, then "Error: ...".
        const size_t i = add(std::move(d));
        if (await_ != Await::kFortranText) awaiting_.clear();
        await_ = Await::kFortranText;
        awaiting_.push_back(i);
        excerptOf_ = i;
        excerptStep_ = 1;
        return true;
      }
      if (d.column != 0 && startsWith(rest, "   ")) {
        // GCC's "   required from here": context of the error it leads to.
        pendingContext_.emplace_back(s);
        return true;
      }
      if (startsWith(rest, " note: ") && !(endsWith(rest, "]") && rest.find(" [SC") != rest.npos)) {
        if (!found_.empty()) found_.back().context.emplace_back(s);
        excerptOf_.reset();
        return true;
      }
      for (std::string_view kind :
           {" error: ", " warning: ", " fatal error: ", " remark: ", " note: "}) {
        if (startsWith(rest, kind)) compiler = true;
      }
      if (compiler) {
        d.text = std::string(rest.substr(1));
        d.unit = compilerUnit(d.file, d.text);
      } else if (d.column != 0) {
        d.text = std::string(rest.substr(1));
        d.unit = linterUnit(d.file, d.text);
      } else {
        d.text = std::string(rest);  // grep -n: the line as it stands
      }
      break;
    }
  }
  const size_t i = add(std::move(d));
  if (compiler && found_[i].unit == ColumnUnit::kUnknown) undecided_.push_back(i);
  excerptOf_ = i;
  excerptStep_ = 1;
  return true;
}

std::vector<Diagnostic> Parser::finish() {
  if (cmake_) endCmake();
  if (framesFrom_) endPython("");
  for (Diagnostic& d : found_)
    if (d.unit == ColumnUnit::kUnknown) d.unit = fallback_;
  return std::move(found_);
}

}  // namespace

// The first of ':', '(' and '"' at or after `from`, or npos. One pass that
// looks for the three at once, 16 bytes at a step where the processor has
// SSE2 (every x86-64 does): memchr three times over a large log reads it
// from memory three times.
size_t findMark(std::string_view s, size_t from) {
  const char* p = s.data() + from;
  const char* const end = s.data() + s.size();
#if defined(__SSE2__)
  const __m128i colon = _mm_set1_epi8(':'), paren = _mm_set1_epi8('('), quote = _mm_set1_epi8('"');
  for (; p + 16 <= end; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, paren)), _mm_cmpeq_epi8(v, quote));
    if (const int mask = _mm_movemask_epi8(hit))
      return static_cast<size_t>(p - s.data()) + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  for (; p < end; ++p)
    if (*p == ':' || *p == '(' || *p == '"') return static_cast<size_t>(p - s.data());
  return std::string_view::npos;
}

// Finds the lines that can hold a place without reading every line: a
// place has a colon before a digit ("f.c:12"), a parenthesis before one
// ("f.pas(12,3)"), or is a traceback's 'File "'; make's directory lines and
// notes have a colon before "Entering", "Leaving", or after "note" or
// "help". The output is searched for these once, front to back, so that a
// log of a million lines costs little more than a plain scan.
class PlaceFinder {
 public:
  explicit PlaceFinder(std::string_view output) : s_(output) {}

  // The position of the first sign of a place at or after `from`; npos for
  // none. With `closingLine`, Clang's " generated." counts too.
  size_t next(size_t from, bool closingLine) {
    size_t best = npos;
    for (size_t at = from; (at = findMark(s_, at)) != npos; ++at) {
      if (sign(at)) {
        best = at;
        break;
      }
    }
    if (closingLine) {
      if (generated_ != npos && generated_ < from) {
        constexpr std::string_view kClosing = " generated.";
        const void* hit =
            memmem(s_.data() + from, s_.size() - from, kClosing.data(), kClosing.size());
        generated_ = hit ? static_cast<size_t>(static_cast<const char*>(hit) - s_.data()) : npos;
      }
      best = std::min(best, generated_);
    }
    return best;
  }

 private:
  static constexpr size_t npos = std::string_view::npos;

  bool sign(size_t at) const {
    const auto byte = [this](size_t i) { return i < s_.size() ? s_[i] : '\0'; };
    const char c = s_[at];
    const char next = byte(at + 1);
    if (c != '"' && isDigit(next)) return true;
    if (c == ':') {
      if (next == ' ' && (byte(at + 2) == 'E' || byte(at + 2) == 'L')) return true;
      return at >= 4 && (s_.substr(at - 4, 4) == "note" || s_.substr(at - 4, 4) == "help");
    }
    // '  File "' before the name.
    return c == '"' && at >= 5 && s_.substr(at - 5, 5) == "File ";
  }

  std::string_view s_;
  size_t generated_ = 0;
};

std::vector<Diagnostic> parseDiagnostics(std::string_view output, std::string_view startDir,
                                         ColumnUnit fallback) {
  Parser parser(startDir, fallback);
  PlaceFinder finder(output);
  std::string scratch;
  const char* const base = output.data();
  size_t pos = 0;
  while (pos < output.size()) {
    if (!parser.watching()) {
      const size_t sign = finder.next(pos, parser.wantsClosingLine());
      if (sign == std::string_view::npos) break;
      // The line of the sign, and the one before it when that one was not
      // read: rustc's message stands above its place.
      size_t start = sign;
      while (start > pos && base[start - 1] != '\n') --start;
      if (start > pos) {
        parser.skipped();
        size_t before = start - 1;
        while (before > pos && base[before - 1] != '\n') --before;
        start = before;
      }
      pos = start;
    }
    const char* nl = static_cast<const char*>(std::memchr(base + pos, '\n', output.size() - pos));
    const size_t end = nl ? static_cast<size_t>(nl - base) : output.size();
    const size_t length = std::min(end - pos, kMaxLineLength);
    parser.line(cleanLine(output.substr(pos, length), scratch));
    pos = end + 1;
  }
  return parser.finish();
}

}  // namespace kavrin::make
