// From diagnostics to the engine's error list: the files in the order the
// build named them, and for one file its places as 6-byte records at text
// offsets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instance/editor_instance.h"
#include "make/diagnostic_parser.h"

namespace kavrin::make {

// One file with the numbers (1-based, build-wide) of its diagnostics, in the
// order the build printed them.
struct FileDiagnostics {
  std::string file;
  std::vector<uint16_t> numbers;
};

// The files with diagnostics in order of their first appearance. Only the
// first 65,535 diagnostics are taken: an error number has 16 bits.
std::vector<FileDiagnostics> filesInOrder(const std::vector<Diagnostic>& diagnostics);

// The byte column (1-based) of a tool's column in a line of the file as on
// disk, the column counted in `unit` (see ColumnUnit; kUnknown counts as
// display columns). Display columns are the terminal's: a TAB runs to the
// next multiple of 8, a wide East Asian character takes two columns and a
// combining mark none. A column inside a character gives its first byte;
// a column past the end of the line gives the column just after its last
// byte. Bytes that are no UTF-8 count one column each.
uint32_t byteColumnOf(std::string_view lineBytes, uint32_t column,
                      ColumnUnit unit = ColumnUnit::kDisplay);

// The error list for one loaded file: a record (flag 1, offset, number,
// reserved byte) per place, in increasing order of offset, then the end
// record. Diagnostics at one place share one record, which takes the first
// one's number; each such group, that number first, goes to `shared`.
// `diskText` is the file's bytes as on disk.
std::vector<uint8_t> errorRecords(const instance::EditorInstance& editor, std::string_view diskText,
                                  const std::vector<Diagnostic>& diagnostics,
                                  const FileDiagnostics& file,
                                  std::vector<std::vector<uint16_t>>* shared = nullptr);

}  // namespace kavrin::make
