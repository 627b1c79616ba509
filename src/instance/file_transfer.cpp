// Moving the edited file between the disk and the text area: Load and Save.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "instance/editor_instance.h"
#include "platform/file_service.h"

namespace kavrin::instance {

namespace {

using platform::FileService;

// An end-of-file mark is looked for only this close to the end of the file.
constexpr uint16_t kEofSearchSpan = 512;
// Links followed before a chain is taken to be a loop.
constexpr int kMaxLinks = 40;

std::string dirPart(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

// Follows symbolic links in the last component, so that a save writes
// through a link to the file it names and the link itself stays.
std::string resolveLinks(FileService& fs, std::string path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (fs.lstat(path, st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::optional<std::string> target = fs.readLink(path);
    if (!target || target->empty()) return path;
    path = target->front() == '/' ? *target : joinPath(dirPart(path), *target);
  }
  return path;
}

bool writeAll(FileService& fs, int fd, const uint8_t* data, size_t count) {
  while (count > 0) {
    ssize_t n = fs.write(fd, data, count);
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// fsync of a special file or on some file systems reports that there is
// nothing to flush; that is no failure.
bool flushed(FileService& fs, int fd) {
  return fs.fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

// Devices and pipes are written in place: they cannot be replaced by a new
// file, and there is nothing in them to lose.
SaveResult writeInPlace(FileService& fs, const std::string& path, const uint8_t* data,
                        size_t count) {
  int fd = fs.open(path, O_WRONLY | O_TRUNC | O_NOCTTY);
  if (fd < 0) return kCannotCreate;
  if (!writeAll(fs, fd, data, count)) {
    fs.close(fd);
    return kWriteFailed;
  }
  if (!flushed(fs, fd)) {
    fs.close(fd);
    return kFinishFailed;
  }
  return fs.close(fd) == 0 ? kSaved : kFinishFailed;
}

// Creates a new, empty file beside `target` whose name nothing else uses.
int createTemporary(FileService& fs, const std::string& dir, mode_t mode, std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tag;
    for (int i = 0; i < 8; ++i) tag += kChars[random() % (sizeof kChars - 1)];
    name = joinPath(dir, ".kavrin-" + tag + ".tmp");
    int fd = fs.open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes the bytes as the new contents of `path` so that a failure at any
// step leaves the previous file untouched: the bytes go to a temporary file
// in the same directory, which is flushed, given the old file's owner and
// mode and only then renamed over the name. The backup is a second name
// (a hard link) for the old file, so the name never stands empty.
SaveResult replaceFile(FileService& fs, const std::string& path, const uint8_t* data, size_t count,
                       bool makeBackup) {
  std::string target = resolveLinks(fs, path);
  struct stat old;
  bool exists = fs.stat(target, old) == 0;
  if (!exists && errno != ENOENT) return kCannotCreate;
  if (exists && S_ISDIR(old.st_mode)) return kCannotCreate;
  if (exists && !S_ISREG(old.st_mode)) return writeInPlace(fs, target, data, count);
  if (exists) {
    // A file we may not write stays as it is, even where the directory
    // would let us replace it.
    int probe = fs.open(target, O_WRONLY | O_NOCTTY);
    if (probe < 0) return kCannotCreate;
    fs.close(probe);
  }

  std::string dir = dirPart(target);
  std::string temp;
  int fd = createTemporary(fs, dir, exists ? 0600 : 0666, temp);
  // Without a temporary file the old one could only be overwritten in
  // place, which a full disk would leave cut short: refuse instead.
  if (fd < 0) return kCannotCreate;
  auto fail = [&](SaveResult result) {
    if (fd >= 0) fs.close(fd);
    fs.unlink(temp);
    return result;
  };
  if (!writeAll(fs, fd, data, count)) return fail(kWriteFailed);
  if (exists) {
    // The owner can only be kept by a privileged user; the mode always.
    fs.fchown(fd, old.st_uid, old.st_gid);
    if (fs.fchmod(fd, old.st_mode & 07777) != 0) return fail(kFinishFailed);
  }
  if (fs.fsync(fd) != 0) return fail(kFinishFailed);
  int closed = fs.close(fd);
  fd = -1;
  if (closed != 0) return fail(kFinishFailed);

  std::string backup;
  bool movedToBackup = false;
  if (makeBackup && exists) {
    backup = BackupName(target);
    // A file whose own extension is BAK keeps no backup.
    if (backup != target) {
      fs.unlink(backup);
      if (fs.link(target, backup) != 0) movedToBackup = fs.rename(target, backup) == 0;
    }
  }
  if (fs.rename(temp, target) != 0) {
    if (movedToBackup) fs.rename(backup, target);
    return fail(kFinishFailed);
  }
  int dirFd = fs.open(dir, O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    bool ok = flushed(fs, dirFd);
    fs.close(dirFd);
    if (!ok) return kFinishFailed;
  }
  return kSaved;
}

}  // namespace

uint16_t EditorInstance::Load(std::string_view name) {
  std::string full = NormaliseName(name);
  if (full.size() >= kFileNameSize) {
    params.fileName[0] = '\0';
    return kUnreadable;
  }
  std::memcpy(params.fileName, full.c_str(), full.size() + 1);

  FileService& fs = platform::files();
  uint8_t* t = text();
  // Only a missing file starts empty; one that exists but cannot be opened
  // must not be shown (and then saved) as an empty text.
  int fd = fs.open(full, O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT) return kUnreadable;
    params.textEnd = 0;
    t[0] = 0;
    return kNewFile;
  }
  struct stat st;
  if (fs.fstat(fd, st) != 0 || S_ISDIR(st.st_mode)) {
    fs.close(fd);
    return kUnreadable;
  }
  // A regular file is read to its size, compared over its full width. A
  // device or a pipe is read to its end, up to one byte more than fits.
  uint64_t room = params.spaceEnd;
  bool regular = S_ISREG(st.st_mode);
  if (regular && static_cast<uint64_t>(st.st_size) > room) {
    fs.close(fd);
    return kTooLarge;
  }
  size_t want = regular ? static_cast<size_t>(st.st_size) : static_cast<size_t>(room) + 1;
  size_t got = 0;
  while (got < want) {
    ssize_t n = fs.read(fd, t + got, want - got);
    if (n < 0) {
      fs.close(fd);
      params.textEnd = 0;
      t[0] = 0;
      return kUnreadable;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  fs.close(fd);
  if (got > room) return kTooLarge;

  uint16_t end = static_cast<uint16_t>(got);
  for (uint16_t i = end > kEofSearchSpan ? end - kEofSearchSpan : 0; i < end; ++i) {
    if (t[i] == engine::kEndOfFile) {
      end = i;
      break;
    }
  }
  params.textEnd = end;
  t[end] = 0;
  return kLoaded;
}

uint16_t EditorInstance::Save(bool makeBackup) {
  std::string name(params.fileName);
  size_t count = static_cast<size_t>(params.textEnd) + 1;
  SaveResult result = replaceFile(platform::files(), name, text(), count, makeBackup);
  if (result == kSaved) params.modified = 0;
  return result;
}

}  // namespace kavrin::instance
