// Full file names on this platform.
#pragma once

#include <string>
#include <string_view>

namespace kavrin::platform {

// The full name for a name as typed: the current directory, "/" and the name
// (a name that starts with "/" is taken as it is). Blanks, punctuation and
// control characters are ordinary in Linux names: the name is never cut. The
// default extension (with its dot) is added when the base name has no dot.
// Case is kept.
std::string composeFullName(std::string_view typed, std::string_view defaultExt);

// The part after the last "/".
std::string_view baseNameOf(std::string_view path);

}  // namespace kavrin::platform
