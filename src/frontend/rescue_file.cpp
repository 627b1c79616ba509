#include "frontend/rescue_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_names.h"
#include "platform/file_replace.h"
#include "platform/file_service.h"

namespace kavrin::frontend {

namespace {

using platform::FileService;

constexpr int kMaxNumbered = 99;

enum class Outcome { kWritten, kTaken, kFailed };

// Creates `path` afresh and fills it. A file that exists is kTaken; any other
// failure removes what was made and is kFailed.
Outcome writeNew(FileService& fs, const std::string& path, std::string_view bytes) {
  int fd = fs.open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600);
  if (fd < 0) return errno == EEXIST ? Outcome::kTaken : Outcome::kFailed;
  bool ok = platform::writeAll(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ==
            bytes.size();
  // Some file systems have nothing to flush and say so; that is no failure.
  ok = ok && (fs.fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP);
  ok = fs.close(fd) == 0 && ok;
  if (!ok) {
    fs.unlink(path);
    return Outcome::kFailed;
  }
  int dirFd = fs.open(platform::directoryOf(path), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    fs.fsync(dirFd);
    fs.close(dirFd);
  }
  return Outcome::kWritten;
}

// Tries STEM.save, STEM.save.1 ... in turn; true with `path` set when one was
// written. `taken` tells whether the plain name was in use.
bool writeNumbered(FileService& fs, const std::string& stem, std::string_view bytes,
                   std::string& path, bool& taken) {
  taken = false;
  for (int i = 0; i <= kMaxNumbered; ++i) {
    path = stem + ".save";
    if (i > 0) path.append(".").append(std::to_string(i));
    switch (writeNew(fs, path, bytes)) {
      case Outcome::kWritten:
        return true;
      case Outcome::kTaken:
        if (i == 0) taken = true;
        continue;
      case Outcome::kFailed:
        return false;
    }
  }
  return false;
}

}  // namespace

RescueFile writeRescueFile(const std::string& fileName, std::string_view bytes) {
  FileService& fs = platform::files();
  RescueFile result;
  std::string path;
  bool taken = false;
  if (writeNumbered(fs, fileName, bytes, path, taken)) {
    result.path = path;
    if (taken) result.note = std::string(platform::baseNameOf(fileName)) + ".save exists";
    return result;
  }
  std::vector<std::string> elsewhere;
  if (const char* home = std::getenv("HOME"); home && *home == '/') elsewhere.push_back(home);
  elsewhere.push_back("/tmp");
  const std::string base(platform::baseNameOf(fileName));
  for (const std::string& dir : elsewhere) {
    bool ignored;
    if (writeNumbered(fs, platform::joinPath(dir, base), bytes, path, ignored)) {
      result.path = path;
      result.note = "no file could be made in " + platform::directoryOf(fileName);
      return result;
    }
  }
  return result;
}

std::string rescueLine(std::string_view subject, const RescueFile& where) {
  if (where.path.empty()) return std::string(subject) + " could not be written to any file";
  std::string line = std::string(subject) + " is in " + where.path;
  if (!where.note.empty()) line += " (" + where.note + ")";
  return line;
}

}  // namespace kavrin::frontend
