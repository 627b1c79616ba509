// Reading a build's output: the places that compilers, linters and grep name,
// each with its file, line, optional column and message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavrin::make {

// One diagnostic of the build. Its number is its index in the parser's result
// plus one: diagnostics are numbered in the order the build printed them.
struct Diagnostic {
  // The file as it resolves from where the tool ran (make's "Entering
  // directory" followed), lexically normalised.
  std::string file;
  uint32_t line = 0;    // 1-based
  uint32_t column = 0;  // 1-based; 0 when the tool gave none
  // The message as the tool wrote it, without the place: "error: expected
  // ';' before '}' token", "E225 missing whitespace around operator".
  std::string text;
  // Lines that belong to it: an "In file included from" chain before it and
  // the notes after it, as printed.
  std::vector<std::string> context;
};

// Every diagnostic in `output`, in order. Relative names resolve against
// `startDir` (an absolute directory) or the directory make said it entered.
// Terminal colour and hyperlink sequences and CR line ends are ignored.
std::vector<Diagnostic> parseDiagnostics(std::string_view output, std::string_view startDir);

}  // namespace kavrin::make
