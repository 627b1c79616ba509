#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/file_service.h"

namespace kavrin::platform {

namespace {

// Links followed before a chain is taken to be a loop.
constexpr int kMaxLinks = 40;

// fsync of a special file or on some file systems reports that there is
// nothing to flush; that is no failure.
bool flushed(int fd) {
  return files().fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

// Devices and pipes are written in place: they cannot be replaced by a new
// file, and there is nothing in them to lose.
ReplaceResult writeInPlace(const std::string& path, const uint8_t* data, size_t count,
                           size_t mustArrive) {
  FileService& fs = files();
  int fd = fs.open(path, O_WRONLY | O_TRUNC | O_NOCTTY);
  if (fd < 0) return ReplaceResult::kCannotCreate;
  if (writeAll(fd, data, count) < mustArrive) {
    fs.close(fd);
    return ReplaceResult::kWriteFailed;
  }
  if (!flushed(fd)) {
    fs.close(fd);
    return ReplaceResult::kFinishFailed;
  }
  return fs.close(fd) == 0 ? ReplaceResult::kReplaced : ReplaceResult::kFinishFailed;
}

}  // namespace

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string joinPath(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::string resolveLinks(const std::string& start) {
  FileService& fs = files();
  std::string path = start;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st;
    if (fs.lstat(path, st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::optional<std::string> target = fs.readLink(path);
    if (!target || target->empty()) return path;
    path = target->front() == '/' ? *target : joinPath(directoryOf(path), *target);
  }
  return path;
}

size_t writeAll(int fd, const uint8_t* data, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = files().write(fd, data + done, count - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

int createTemporary(const std::string& dir, mode_t mode, std::string& name) {
  static std::mt19937 random{std::random_device{}()};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tag;
    for (int i = 0; i < 8; ++i) tag += kChars[random() % (sizeof kChars - 1)];
    name = joinPath(dir, ".kavrin-" + tag + ".tmp");
    int fd = files().open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

ReplaceResult replaceContents(const std::string& path, const uint8_t* data, size_t count,
                              size_t mustArrive,
                              const std::function<std::string(const std::string&)>& backupNameFor) {
  FileService& fs = files();
  std::string target = resolveLinks(path);
  struct stat old;
  bool exists = fs.stat(target, old) == 0;
  if (!exists && errno != ENOENT) return ReplaceResult::kCannotCreate;
  if (exists && S_ISDIR(old.st_mode)) return ReplaceResult::kCannotCreate;
  if (exists && !S_ISREG(old.st_mode)) return writeInPlace(target, data, count, mustArrive);
  if (exists) {
    // A file we may not write stays as it is, even where the directory
    // would let us replace it.
    int probe = fs.open(target, O_WRONLY | O_NOCTTY);
    if (probe < 0) return ReplaceResult::kCannotCreate;
    fs.close(probe);
  }

  std::string dir = directoryOf(target);
  std::string temp;
  int fd = createTemporary(dir, exists ? 0600 : 0666, temp);
  // Without a temporary file the old one could only be overwritten in
  // place, which a full disk would leave cut short: refuse instead.
  if (fd < 0) return ReplaceResult::kCannotCreate;
  auto fail = [&](ReplaceResult result) {
    if (fd >= 0) fs.close(fd);
    fs.unlink(temp);
    return result;
  };
  if (writeAll(fd, data, count) < mustArrive) return fail(ReplaceResult::kWriteFailed);
  if (exists) {
    // The owner can only be kept by a privileged user; the mode always.
    fs.fchown(fd, old.st_uid, old.st_gid);
    if (fs.fchmod(fd, old.st_mode & 07777) != 0) return fail(ReplaceResult::kFinishFailed);
  }
  if (fs.fsync(fd) != 0) return fail(ReplaceResult::kFinishFailed);
  int closed = fs.close(fd);
  fd = -1;
  if (closed != 0) return fail(ReplaceResult::kFinishFailed);

  // The backup is a second name (a hard link) for the old file, so that the
  // name never stands empty; where links are refused the old file is
  // renamed and, should the last step fail, renamed back.
  std::string backup;
  bool movedToBackup = false;
  if (backupNameFor && exists) {
    backup = backupNameFor(target);
    if (backup != target) {
      fs.unlink(backup);
      if (fs.link(target, backup) != 0) movedToBackup = fs.rename(target, backup) == 0;
    }
  }
  if (fs.rename(temp, target) != 0) {
    if (movedToBackup) fs.rename(backup, target);
    return fail(ReplaceResult::kFinishFailed);
  }
  int dirFd = fs.open(dir, O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    bool ok = flushed(dirFd);
    fs.close(dirFd);
    if (!ok) return ReplaceResult::kFinishFailed;
  }
  return ReplaceResult::kReplaced;
}

bool mayReplace(const std::string& path) {
  const std::string target = resolveLinks(path);
  struct stat st;
  const bool exists = files().stat(target, st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return false;
  if (exists && ::access(target.c_str(), W_OK) != 0) return false;
  if (exists && !S_ISREG(st.st_mode)) return true;
  // The new contents go into a new file beside the old one.
  return ::access(directoryOf(target).c_str(), W_OK | X_OK) == 0;
}

}  // namespace kavrin::platform
