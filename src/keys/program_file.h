// A kavrin program file as the key-table tool sees it: its bytes, and where
// in them the installation area lies.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/installation_area.h"

namespace kavrin::keys {

struct ProgramFile {
  std::vector<uint8_t> bytes;
  size_t areaOffset = 0;
  mode_t mode = 0755;
  engine::KeyTables tables;

  const uint8_t* area() const { return bytes.data() + areaOffset; }
};

// The message for a file that is no kavrin program, or a damaged one.
inline constexpr const char* kNotAProgram = "not a kavrin program, or a damaged one";

// Reads a program file and finds its area: exactly one marker, the fixed
// bytes in place and both tables readable. Gives nothing, with the message
// in `why`, for anything else.
std::optional<ProgramFile> readProgramFile(const std::string& path, std::string& why);

// Finds the one area in a program's bytes; nothing when the marker is
// missing or there is more than one, or the area's fixed bytes are wrong.
std::optional<size_t> findArea(const std::vector<uint8_t>& bytes, std::string* detail = nullptr);

// Writes `bytes` as the file `path` safely: a temporary file beside it with
// the mode given, flushed, renamed over the name, and the directory flushed.
// Gives "" on success, else why not.
std::string writeProgramFile(const std::string& path, const std::vector<uint8_t>& bytes,
                             mode_t mode);

}  // namespace kavrin::keys
