// Reading a build's output: the places that compilers, linters, interpreters
// and grep name, each with its file, line, optional column and message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin::make {

// How a tool counted the column it printed. Tools differ: GCC counts the
// columns a terminal shows, Clang, Go, mypy and Free Pascal count bytes,
// rustc, ShellCheck and pycodestyle count characters.
enum class ColumnUnit : uint8_t {
  kUnknown,  // nothing in the log tells: the reader's choice applies
  kDisplay,  // a TAB runs to the next multiple of 8, a wide character is 2
  kBytes,    // bytes from the line's start (a byte-order mark included)
  kChars,    // UTF-8 characters, a TAB one
  // Display columns from the line's first non-blank: Python shows the
  // source line without its indent, with the caret under it.
  kDisplayFromIndent,
};

// One diagnostic of the build. Its number is its index in the parser's result
// plus one: diagnostics are numbered in the order the build printed them
// (a Python traceback's innermost frame first).
struct Diagnostic {
  // The file as it resolves (see PlaceNames), lexically normalised.
  std::string file;
  uint32_t line = 0;    // 1-based
  uint32_t column = 0;  // 1-based; 0 when the tool gave none
  // The message as the tool wrote it, without the place: "error: expected
  // ';' before '}' token", "E225 missing whitespace around operator".
  std::string text;
  // Lines that belong to it: an "In file included from" chain or a
  // template's "required from" lines before it, the notes after it.
  std::vector<std::string> context;
  ColumnUnit unit = ColumnUnit::kUnknown;
};

// Every diagnostic in `output`, in order. Relative names resolve against
// `startDir` (an absolute directory), the directory make said it entered,
// or the project's root above it. Terminal colour and hyperlink sequences,
// CR line ends and time stamps at line starts are ignored. A column whose
// unit the log does not show is taken in `fallback`.
std::vector<Diagnostic> parseDiagnostics(std::string_view output, std::string_view startDir,
                                         ColumnUnit fallback = ColumnUnit::kDisplay);

}  // namespace kavrin::make
