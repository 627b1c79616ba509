// The rule a kavrin program file's name must keep: its path holds the
// program name, or the program renames itself when it starts.
#pragma once

#include <string_view>

namespace kavrin::instance {

// The name the program file must carry somewhere in its path.
inline constexpr std::string_view kProgramName = "kavrin";

// True when the path contains the program name (case-sensitive, anywhere).
inline bool hasProgramName(std::string_view path) {
  return path.find(kProgramName) != path.npos;
}

}  // namespace kavrin::instance
