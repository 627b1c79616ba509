// Keeping the unsaved text when the editor cannot end normally: a new file
// beside the edited one, never over an existing file.
#pragma once

#include <string>
#include <string_view>

namespace kavrin::frontend {

// Where the text went. `path` is empty when no file could be written; `note`
// says why the first choice (the edited file's name with ".save") was not
// taken, or is empty.
struct RescueFile {
  std::string path;
  std::string note;
};

// Writes the bytes to a new file (mode 0600, flushed to the disk) named after
// the edited file's full name: NAME.save, else the first free of
// NAME.save.1 .. NAME.save.99; when its directory takes no new file (gone,
// read-only, full), the same names in $HOME, then in /tmp. Never replaces a
// file. Uses the installed file service.
RescueFile writeRescueFile(const std::string& fileName, std::string_view bytes);

// One line that says where the text went: "<subject> is in /path (note)", or
// "<subject> could not be written to any file".
std::string rescueLine(std::string_view subject, const RescueFile& where);

}  // namespace kavrin::frontend
