// The names of the edited file: its full name and the name of its backup.
#pragma once

#include <string>
#include <string_view>

namespace kavrin::instance {

// The full name: the current directory, "/" and the name as typed (a name
// starting with "/" is taken as it is), never cut; `defaultExt` is added when
// the base name has no dot. Case is kept.
std::string NormaliseName(std::string_view name, std::string_view defaultExt);
// The name with its extension replaced by BAK, or ".BAK" appended when the
// base name has none (a dot that begins the base name starts no extension).
std::string BackupName(std::string_view name);

}  // namespace kavrin::instance
