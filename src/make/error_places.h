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
// disk. Tools count columns the way the editor shows them: a TAB runs to the
// next multiple of 8 and a UTF-8 character takes its width on a terminal (a
// wide East Asian character two columns, a combining mark none). A column
// past the end of the line gives the column just after its last byte.
uint32_t byteColumnOf(std::string_view lineBytes, uint32_t column);

// The error list for one loaded file: a record (flag 1, offset, number,
// reserved byte) per diagnostic, in increasing order of offset, then the end
// record. `diskText` is the file's bytes as on disk.
std::vector<uint8_t> errorRecords(const instance::EditorInstance& editor, std::string_view diskText,
                                  const std::vector<Diagnostic>& diagnostics,
                                  const FileDiagnostics& file);

}  // namespace kavrin::make
