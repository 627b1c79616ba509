// Key files: the key tables and word delimiters of a kavrin program as text,
// one line per command (name, primary key, secondary key) and one line of
// delimiters, with # comments. Reading one checks every rule that keeps the
// tables usable and says, by line, what breaks them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/installation_area.h"

namespace kavrin::keys {

// One finding of the checks. An error stops an import; a warning stops it
// unless forced; a note only says what the tool did.
struct Finding {
  enum Kind { kError, kWarning, kNote } kind;
  int line;  // 1-based line of the key file, 0 for the file as a whole
  std::string text;
};

struct KeyFile {
  engine::KeyTables tables;
  // False when the file has no Delimiters line: the program's stay.
  bool delimitersGiven = false;
  std::vector<Finding> findings;

  bool hasErrors() const;
  bool hasWarnings() const;
};

// Reads and checks a key file.
KeyFile readKeyFile(std::string_view text);

// The key file of these tables, as `kavrin-keys export` writes it; reading
// it back gives the same tables.
std::string writeKeyFile(const engine::KeyTables& tables);

// One finding as a line for standard error: "FILE:LINE: error: text".
std::string findingLine(std::string_view fileName, const Finding& f);

}  // namespace kavrin::keys
