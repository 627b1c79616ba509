// GCC 12 under the sanitizers takes the std::function inside libstdc++'s
// regular expression compiler for maybe uninitialised: a false alarm in the
// library's headers, so it is silenced before they are read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "make/diagnostic_parser.h"

#include <filesystem>
#include <optional>
#include <regex>

namespace kavrin::make {

namespace {

// What a line of build output is to the parser.
enum class Role {
  kEnterDir,      // make went into a directory: group 1
  kLeaveDir,      // and came back out of it
  kIncludedFrom,  // one step of an include chain, before the diagnostic it leads to
  kRustArrow,     // " --> FILE:LINE:COL" under the line with the message
  kRustHeader,    // "error[E0425]: ...", the message for an arrow that follows
  kNote,          // belongs to the diagnostic before it
  kDiagnostic,    // a place with its message
};

// One form of line. Groups: file, line, column (0: none in the form); the
// message is group `kind` followed by ": " and the rest of the line after
// the match (kind 0: the rest alone).
struct LineForm {
  Role role;
  const char* pattern;
  int file = 0, line = 0, column = 0, kind = 0;
};

// A file name: anything up to a colon that does not start with a blank, so
// that the quoted source lines under a diagnostic are never taken for one.
#define FILE_ "([^\\s:][^:]*)"

// Tried in order; the first that matches decides.
constexpr LineForm kForms[] = {
    {Role::kEnterDir, R"(^[\w.+-]+(?:\[\d+\])?: Entering directory [`'](.*)'$)"},
    {Role::kLeaveDir, R"(^[\w.+-]+(?:\[\d+\])?: Leaving directory [`'](.*)'$)"},
    // GCC: "In file included from a.h:1," then "                 from b.c:2:";
    // Clang: one "In file included from a.h:1:" per step.
    {Role::kIncludedFrom, "^(?:In file included from|\\s+from) " FILE_ ":(\\d+)(?::(\\d+))?[,:]$",
     1, 2, 3},
    {Role::kRustArrow, "^\\s*--> " FILE_ ":(\\d+):(\\d+)$", 1, 2, 3},
    {Role::kRustHeader, R"(^(?:error|warning)(?:\[\w+\])?: )"},
    {Role::kNote, R"(^\s*= (?:note|help): )"},
    // ShellCheck's "note" level is a finding of its own, with its code.
    {Role::kDiagnostic, "^" FILE_ ":(\\d+):(\\d+): (note): (?=.*\\[SC\\d+\\]$)", 1, 2, 3, 4},
    {Role::kNote, "^" FILE_ ":(\\d+):(?:(\\d+):)? note: "},
    // GCC and Clang, with or without the column; ShellCheck's -f gcc.
    {Role::kDiagnostic, "^" FILE_ ":(\\d+):(?:(\\d+):)? (fatal error|error|warning|remark): ", 1, 2,
     3, 4},
    // Linters: flake8, eslint -f unix.
    {Role::kDiagnostic, "^" FILE_ ":(\\d+):(\\d+): ", 1, 2, 3},
    // grep -n.
    {Role::kDiagnostic, "^" FILE_ ":(\\d+):", 1, 2},
};
#undef FILE_

// Longer lines are cut before matching: the regular expression engine
// recurses per character, and no place is that far into a line.
constexpr size_t kMaxLineLength = 2048;

const std::vector<std::regex>& compiledForms() {
  static const std::vector<std::regex> compiled = [] {
    std::vector<std::regex> v;
    for (const LineForm& f : kForms) v.emplace_back(f.pattern, std::regex::optimize);
    return v;
  }();
  return compiled;
}

// The line without terminal control sequences (colours, hyperlinks) and
// without a CR at its end.
std::string plainLine(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c != '\x1b') {
      out += c;
      continue;
    }
    if (i + 1 >= raw.size()) break;
    const char kind = raw[++i];
    if (kind == '[') {  // CSI: parameters, then one final byte 40h..7Eh
      while (i + 1 < raw.size() && !(raw[i + 1] >= 0x40 && raw[i + 1] <= 0x7E)) ++i;
      ++i;
    } else if (kind == ']') {  // OSC: up to BEL or ESC backslash
      while (i + 1 < raw.size() && raw[i + 1] != '\a' && raw[i + 1] != '\x1b') ++i;
      ++i;
      if (i < raw.size() && raw[i] == '\x1b') ++i;
    }
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return out;
}

uint32_t number(const std::ssub_match& m) {
  if (!m.matched) return 0;
  uint64_t n = 0;
  for (char c : m.str())
    n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(c - '0'), UINT32_MAX);
  return static_cast<uint32_t>(n);
}

std::string resolve(const std::string& name, const std::string& dir) {
  std::filesystem::path p(name);
  if (p.is_relative()) p = std::filesystem::path(dir) / p;
  return p.lexically_normal().string();
}

}  // namespace

std::vector<Diagnostic> parseDiagnostics(std::string_view output, std::string_view startDir) {
  const std::vector<std::regex>& forms = compiledForms();
  std::vector<Diagnostic> found;
  std::vector<std::string> dirs{std::string(startDir)};
  std::vector<std::string> includeChain;
  std::optional<std::string> rustHeader;  // the line before, when it was one

  size_t pos = 0;
  while (pos < output.size()) {
    size_t end = output.find('\n', pos);
    if (end == output.npos) end = output.size();
    const std::string line = plainLine(output.substr(pos, std::min(end - pos, kMaxLineLength)));
    pos = end + 1;

    std::smatch m;
    const LineForm* form = nullptr;
    // Every form has a colon; the forms match from the line's start only.
    const bool colon = line.find(':') != line.npos;
    for (size_t i = 0; colon && i < forms.size(); ++i) {
      if (std::regex_search(line, m, forms[i], std::regex_constants::match_continuous)) {
        form = &kForms[i];
        break;
      }
    }
    std::optional<std::string> header;
    if (form) {
      switch (form->role) {
        case Role::kEnterDir:
          dirs.push_back(resolve(m[1].str(), dirs.back()));
          break;
        case Role::kLeaveDir:
          if (dirs.size() > 1) dirs.pop_back();
          break;
        case Role::kIncludedFrom:
          includeChain.push_back(line);
          break;
        case Role::kRustHeader:
          header = line;
          break;
        case Role::kNote:
          if (!found.empty()) found.back().context.push_back(line);
          break;
        case Role::kRustArrow:
          // Only the first place under a message starts a diagnostic; the
          // places of its notes and secondary spans do not.
          if (!rustHeader) break;
          [[fallthrough]];
        case Role::kDiagnostic: {
          Diagnostic d;
          d.file = resolve(m[form->file].str(), dirs.back());
          d.line = number(m[form->line]);
          d.column = form->column ? number(m[form->column]) : 0;
          if (form->role == Role::kRustArrow)
            d.text = *rustHeader;
          else
            d.text = form->kind ? m[form->kind].str() + ": " + m.suffix().str() : m.suffix().str();
          d.context = std::move(includeChain);
          includeChain.clear();
          if (d.line > 0) found.push_back(std::move(d));
          break;
        }
      }
    }
    rustHeader = std::move(header);
  }
  return found;
}

}  // namespace kavrin::make
