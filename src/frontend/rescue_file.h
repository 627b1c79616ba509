// Keeping the unsaved text when the editor cannot end normally: a new file
// beside the edited one, never over an existing file. Any program that edits
// through the engine uses it; nothing here knows the front end.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/char_map.h"

namespace kavrin::frontend {

// Where the text went. `path` is empty when no file could be written; `note`
// says why the first choice (the edited file's name with ".save") was not
// taken, or is empty.
struct RescueFile {
  std::string path;
  std::string note;
};

// The stems of the rescue file names for the edited file, first choice
// first: its full name, then its base name in $HOME (when that is an
// absolute path), then in /tmp. ".save", or ".save.1" .. ".save.99", goes
// after a stem; a base name too long for that to fit the system's limit
// for a name is shortened (at a character boundary).
std::vector<std::string> rescueStems(const std::string& fileName);

// Writes the bytes to a new file (mode 0600, flushed to the disk): STEM.save,
// else the first free of STEM.save.1 .. STEM.save.99, for the first stem
// whose directory takes a new file (the edited file's directory may be gone,
// read-only or full). Never replaces a file. A soft limit on the size of the
// files the process writes is raised as far as it goes for the rescue, and
// an ending signal that comes meanwhile waits until it is done. Uses the
// installed file service.
RescueFile writeRescueFile(const std::string& fileName, std::string_view bytes);

// One line that says where the text went: "<subject> is in /path (note)", or
// "<subject> could not be written to any file".
std::string rescueLine(std::string_view subject, const RescueFile& where);

// The text a crash rescue writes, in pieces that stay where they are while
// the handler runs.
struct CrashText {
  struct Piece {
    const void* data = nullptr;
    size_t size = 0;
  };
  static constexpr int kPieces = 4;
  Piece piece[kPieces];
  // Where set, the bytes from 80h up are written as their characters in
  // UTF-8 through this map (prepared beforehand: nothing is looked up that
  // allocates).
  const platform::CharMap* chars = nullptr;
};

// A rescue of the text made ready for a crash signal (SIGSEGV, SIGABRT ...),
// for as long as the object lives: the names are worked out now, and the
// handler only asks the source for the text, writes it under the first free
// name with async-signal-safe calls (open O_EXCL, write, fsync, close), and
// says where on standard error. One at a time.
class CrashRescue {
 public:
  // Fills `text` with what to keep; false when nothing needs keeping. Runs
  // inside the signal handler: async-signal-safe calls only.
  using TextSource = bool (*)(void* context, CrashText& text);

  CrashRescue(const std::string& fileName, TextSource source, void* context);
  ~CrashRescue();
  CrashRescue(const CrashRescue&) = delete;
  CrashRescue& operator=(const CrashRescue&) = delete;

 private:
  static void onCrash(int sig, void* self);
  void rescue(int sig) const;

  std::vector<std::string> stems_;
  TextSource source_;
  void* context_;
};

}  // namespace kavrin::frontend
