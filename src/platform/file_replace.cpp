#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "platform/file_service.h"

namespace kavrin::platform {

namespace {

// Links followed before a chain is taken to be a loop.
constexpr int kMaxLinks = 40;
// Bytes moved at a time when the old file is copied.
constexpr size_t kCopyChunk = 65536;

const char kIsItself[] = "the file edited is itself the .BAK";

// fsync of a special file or on some file systems reports that there is
// nothing to flush; that is no failure.
bool flushed(int fd) {
  return files().fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

void flushDirectory(const std::string& dir) {
  FileService& fs = files();
  int fd = fs.open(dir, O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  flushed(fd);
  fs.close(fd);
}

std::string baseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return files().lstat(path, st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return files().lstat(path, st) == 0;
}

bool noRoom(int e) {
  return e == ENOSPC || e == EDQUOT;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the backup `backup` could not be made, the last step having failed
// with `e`; `hadOld` tells whether an older backup stood in the way.
std::string backupFailure(const std::string& backup, bool hadOld, int e) {
  if (noRoom(e)) return "no room on the disk for " + baseName(backup);
  std::string why = " (" + std::string(std::strerror(e)) + ")";
  if (hadOld) return "the old " + baseName(backup) + " cannot be replaced" + why;
  return baseName(backup) + " cannot be made" + why;
}

// The names in a list of extended attributes, each ended by a NUL.
std::vector<std::string> attributeNames(const std::string& list) {
  std::vector<std::string> names;
  for (size_t at = 0; at < list.size();) {
    size_t end = list.find('\0', at);
    if (end == std::string::npos) end = list.size();
    if (end > at) names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// Gives the file `to` exactly the extended attributes of `from`, ACLs among
// them, and drops any it got from its directory that `from` lacks. False
// when one of them cannot be read, set or dropped.
bool copyAttributes(int to, int from) {
  FileService& fs = files();
  std::optional<std::string> list = fs.listXattrs(from);
  if (!list) {
    if (errno != ENOTSUP) return false;
    list.emplace();
  }
  std::set<std::string> wanted;
  for (const std::string& name : attributeNames(*list)) {
    std::optional<std::string> value = fs.getXattr(from, name);
    if (!value || fs.setXattr(to, name, *value) != 0) return false;
    wanted.insert(name);
  }
  std::optional<std::string> got = fs.listXattrs(to);
  if (!got) return errno == ENOTSUP && wanted.empty();
  for (const std::string& name : attributeNames(*got))
    if (!wanted.count(name) && fs.removeXattr(to, name) != 0) return false;
  return true;
}

// Gives the new file `fd` the owner, group, mode and extended attributes of
// the old file (open as `oldFd`, described by `old`). False when any of them
// could not be given exactly: the new file would then not be the old one's
// equal.
bool giveIdentity(int fd, int oldFd, const struct stat& old) {
  FileService& fs = files();
  // The owner first: a change of owner clears the set-id bits.
  if (fs.fchown(fd, old.st_uid, old.st_gid) != 0) return false;
  if (fs.fchmod(fd, old.st_mode & 07777) != 0) return false;
  if (!copyAttributes(fd, oldFd)) return false;
  struct stat now;
  return fs.fstat(fd, now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         (now.st_mode & 07777) == (old.st_mode & 07777);
}

// Gives a backup copy what of the old file's identity the user can give,
// and never more access than the old file gave: without the old group, the
// group has no access; the set-id bits are not copied.
void giveBackupIdentity(int fd, int oldFd, const struct stat& old) {
  FileService& fs = files();
  if (fs.fchown(fd, old.st_uid, old.st_gid) != 0) fs.fchown(fd, static_cast<uid_t>(-1), old.st_gid);
  struct stat now;
  if (fs.fstat(fd, now) != 0) return;
  mode_t mode = old.st_mode & 0777;
  if (now.st_gid != old.st_gid) mode &= ~static_cast<mode_t>(070);
  fs.fchmod(fd, mode);
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) copyAttributes(fd, oldFd);
}

// Copies all bytes from `from` (read from where it stands) to `to`; false
// with the reason in errno.
bool copyStream(int from, int to, off_t* total = nullptr) {
  FileService& fs = files();
  std::vector<uint8_t> buf(kCopyChunk);
  off_t sum = 0;
  for (;;) {
    ssize_t n = fs.read(from, buf.data(), buf.size());
    if (n < 0) return false;
    if (n == 0) break;
    if (writeAll(to, buf.data(), static_cast<size_t>(n)) != static_cast<size_t>(n)) return false;
    sum += n;
  }
  if (total) *total = sum;
  return true;
}

// Makes a new file in `dir` with the bytes of the old file `target`,
// flushed to the disk; a backup copy also gets what it can of the old file's
// identity, a temporary one is for the user alone. Gives its name, or an
// empty one with the reason in errno.
std::string copyOldBytes(const std::string& dir, const std::string& target, const struct stat& old,
                         bool asBackup) {
  FileService& fs = files();
  int in = fs.open(target, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (in < 0) return {};
  struct stat now;
  if (fs.fstat(in, now) != 0 || !sameFile(now, old)) {
    fs.close(in);
    errno = ESTALE;
    return {};
  }
  std::string name;
  int out = createTemporary(dir, 0600, name);
  if (out < 0) {
    int e = errno;
    fs.close(in);
    errno = e;
    return {};
  }
  bool ok = copyStream(in, out);
  if (ok && asBackup) giveBackupIdentity(out, in, old);
  ok = ok && flushed(out);
  int e = errno;
  fs.close(in);
  if (fs.close(out) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    fs.unlink(name);
    errno = e;
    return {};
  }
  flushDirectory(dir);
  return name;
}

// Where a temporary copy of the old file may go: beside it, else in the
// directory for temporary files, else at home.
std::vector<std::string> copyDirectories(const std::string& dir) {
  std::vector<std::string> dirs{dir};
  const char* tmp = std::getenv("TMPDIR");
  dirs.push_back(tmp && *tmp ? tmp : "/tmp");
  if (const char* home = std::getenv("HOME"); home && *home) dirs.push_back(home);
  return dirs;
}

// Writes the bytes over the open file from its start and cuts it after
// them. A failure gives the result it means.
std::optional<ReplaceResult> overwrite(int fd, const uint8_t* data, size_t count,
                                       size_t mustArrive) {
  size_t done = writeAll(fd, data, count);
  if (done < mustArrive) return ReplaceResult::kWriteFailed;
  if (files().ftruncate(fd, static_cast<off_t>(done)) != 0) return ReplaceResult::kWriteFailed;
  if (!flushed(fd)) return ReplaceResult::kFinishFailed;
  return std::nullopt;
}

// Puts the old bytes back from the copy into the old file, written in place.
bool restoreFrom(const std::string& copy, const std::string& target, const struct stat& old) {
  FileService& fs = files();
  int in = fs.open(copy, O_RDONLY | O_NOCTTY);
  if (in < 0) return false;
  int out = fs.open(target, O_WRONLY | O_NOCTTY | O_NONBLOCK);
  struct stat now;
  off_t total = 0;
  bool ok = out >= 0 && fs.fstat(out, now) == 0 && sameFile(now, old) &&
            copyStream(in, out, &total) && fs.ftruncate(out, total) == 0 && flushed(out);
  fs.close(in);
  if (out >= 0 && fs.close(out) != 0) ok = false;
  return ok;
}

// The old regular file (open for writing as `fd`) written in place, after a
// flushed copy of its bytes exists. Without any copy nothing is written and
// the result is `withoutCopy`.
ReplaceResult writeInPlace(int fd, const std::string& target, const struct stat& old,
                           const uint8_t* data, size_t count, size_t mustArrive,
                           const std::string* backup, ReplaceReport& report,
                           ReplaceResult withoutCopy) {
  FileService& fs = files();
  const std::string dir = directoryOf(target);
  std::string copy;
  bool copyIsBackup = false;
  if (backup) {
    if (*backup == target) {
      report.noBackup = kIsItself;
    } else if (isDirectory(*backup)) {
      report.noBackup = baseName(*backup) + " is a directory";
    } else {
      const bool hadOld = exists(*backup);
      copy = copyOldBytes(dir, target, old, true);
      if (copy.empty()) {
        report.noBackup = backupFailure(*backup, false, errno);
      } else if (fs.rename(copy, *backup) != 0) {
        report.noBackup = backupFailure(*backup, hadOld, errno);
      } else {
        flushDirectory(dir);
        copy = *backup;
        copyIsBackup = true;
        report.backupMade = true;
      }
    }
  }
  for (const std::string& d : copyDirectories(dir)) {
    if (!copy.empty()) break;
    copy = copyOldBytes(d, target, old, false);
  }
  if (copy.empty()) {
    fs.close(fd);
    return withoutCopy;
  }

  std::optional<ReplaceResult> failed = overwrite(fd, data, count, mustArrive);
  if (fs.close(fd) != 0 && !failed) failed = ReplaceResult::kFinishFailed;
  if (failed && !restoreFrom(copy, target, old)) {
    report.previousAt = copy;
    return *failed;
  }
  if (!copyIsBackup) fs.unlink(copy);
  return failed.value_or(ReplaceResult::kReplaced);
}

// The old regular file replaced by a new one renamed over its name. Gives
// nothing when the new file cannot be made the old one's equal or the rename
// is refused: nothing has then changed (but that an older backup is gone),
// and the file is to be written in place, which without a copy gives
// `withoutCopy`.
std::optional<ReplaceResult> replaceByRename(int oldFd, const std::string& target,
                                             const struct stat& old, const uint8_t* data,
                                             size_t count, size_t mustArrive,
                                             const std::string* backup, ReplaceReport& report,
                                             ReplaceResult& withoutCopy) {
  FileService& fs = files();
  const std::string dir = directoryOf(target);
  std::string temp;
  int fd = createTemporary(dir, 0600, temp);
  withoutCopy = ReplaceResult::kCannotCreate;
  if (fd < 0) return std::nullopt;
  auto discard = [&] {
    if (fd >= 0) fs.close(fd);
    fd = -1;
    fs.unlink(temp);
  };
  if (writeAll(fd, data, count) < mustArrive) {
    int e = errno;
    discard();
    // A full disk may still take the text over the old file's own blocks.
    withoutCopy = ReplaceResult::kWriteFailed;
    if (noRoom(e)) return std::nullopt;
    return ReplaceResult::kWriteFailed;
  }
  if (!giveIdentity(fd, oldFd, old)) {
    discard();
    return std::nullopt;
  }
  if (fs.fsync(fd) != 0) {
    discard();
    return ReplaceResult::kFinishFailed;
  }
  int closed = fs.close(fd);
  fd = -1;
  if (closed != 0) {
    discard();
    return ReplaceResult::kFinishFailed;
  }

  // The backup is a second name (a hard link) for the old file, so that the
  // name never stands empty; where links are refused the old file is
  // renamed and, should the last step fail, renamed back.
  bool linked = false, moved = false;
  if (backup) {
    if (*backup == target) {
      report.noBackup = kIsItself;
    } else if (isDirectory(*backup)) {
      report.noBackup = baseName(*backup) + " is a directory";
    } else {
      const bool hadOld = exists(*backup);
      if (hadOld && fs.unlink(*backup) != 0)
        report.noBackup = backupFailure(*backup, true, errno);
      else if (fs.link(target, *backup) == 0)
        linked = true;
      else if (fs.rename(target, *backup) == 0)
        moved = true;
      else
        report.noBackup = backupFailure(*backup, hadOld, errno);
    }
  }
  if (fs.rename(temp, target) != 0) {
    if (moved && fs.rename(*backup, target) != 0) {
      // The old file stands under the backup name and nowhere else.
      fs.unlink(temp);
      report.previousAt = *backup;
      return ReplaceResult::kFinishFailed;
    }
    if (linked) fs.unlink(*backup);
    fs.unlink(temp);
    report.noBackup.clear();
    return std::nullopt;
  }
  report.backupMade = linked || moved;
  // The new file is in place; that its name survives a crash is as much
  // as the file system's flush of the directory can promise.
  flushDirectory(dir);
  return ReplaceResult::kReplaced;
}

// A file that does not exist yet, written beside its name and renamed into
// place, so that a failure leaves no partial file.
ReplaceResult createNew(const std::string& target, const uint8_t* data, size_t count,
                        size_t mustArrive) {
  FileService& fs = files();
  const std::string dir = directoryOf(target);
  std::string temp;
  int fd = createTemporary(dir, 0666, temp);
  if (fd < 0) return ReplaceResult::kCannotCreate;
  auto fail = [&](ReplaceResult result) {
    if (fd >= 0) fs.close(fd);
    fs.unlink(temp);
    return result;
  };
  if (writeAll(fd, data, count) < mustArrive) return fail(ReplaceResult::kWriteFailed);
  if (fs.fsync(fd) != 0) return fail(ReplaceResult::kFinishFailed);
  int closed = fs.close(fd);
  fd = -1;
  if (closed != 0 || fs.rename(temp, target) != 0) return fail(ReplaceResult::kFinishFailed);
  flushDirectory(dir);
  return ReplaceResult::kReplaced;
}

// Devices and pipes are written in place: they cannot be replaced by a new
// file, and there is nothing in them to lose. `fd` was opened without
// waiting for a reader; once one is there, writes wait for it as usual.
ReplaceResult writeSpecial(int fd, const uint8_t* data, size_t count, size_t mustArrive) {
  FileService& fs = files();
  int flags = fs.fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fs.fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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

// The name a new file takes for `path`, which does not exist: the name
// itself, or where a dangling link leads when the kernel would follow that
// link (stat then fails with ENOENT, not EACCES). False when it would not.
bool newFileName(const std::string& path, std::string& target) {
  FileService& fs = files();
  struct stat st;
  target = path;
  if (fs.lstat(path, st) != 0) return errno == ENOENT;
  if (!S_ISLNK(st.st_mode)) return false;
  if (fs.stat(path, st) == 0 || errno != ENOENT) return false;
  target = resolveLinks(path);
  return true;
}

// The name of the file the kernel opened through `path` (described by
// `opened`): through a link, the file it leads to, so that a new file can be
// made beside it and renamed over it and the link stays. The links are
// read by hand for that, so the name must lead to the very file the kernel
// opened; false when it does not (the link changed meanwhile).
bool nameOfOpened(const std::string& path, const struct stat& opened, std::string& target) {
  target = resolveLinks(path);
  struct stat named;
  return files().lstat(target, named) == 0 && sameFile(named, opened);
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
                              const std::function<std::string(const std::string&)>& backupNameFor,
                              ReplaceReport* report) {
  FileService& fs = files();
  ReplaceReport unused;
  ReplaceReport& rep = report ? *report : unused;
  rep = ReplaceReport{};
  // The name is opened as given, so that the kernel follows its links by
  // its own rules (a link another user planted in a sticky directory is
  // refused). Without O_NONBLOCK, opening a pipe nobody reads would wait
  // for ever; with it the open fails (ENXIO).
  int fd = fs.open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK);
  std::string target;
  if (fd < 0) {
    if (errno != ENOENT || !newFileName(path, target)) {
      struct stat st;
      rep.hadPrevious = fs.stat(path, st) == 0 && S_ISREG(st.st_mode);
      return ReplaceResult::kCannotCreate;
    }
    if (backupNameFor) rep.noBackup = "there was no previous file";
    return createNew(target, data, count, mustArrive);
  }
  struct stat old;
  if (fs.fstat(fd, old) != 0 || S_ISDIR(old.st_mode) || !nameOfOpened(path, old, target)) {
    fs.close(fd);
    return ReplaceResult::kCannotCreate;
  }
  std::string backupName;
  if (backupNameFor) backupName = backupNameFor(target);
  const std::string* backup = backupNameFor ? &backupName : nullptr;
  if (!S_ISREG(old.st_mode)) {
    if (backup) rep.noBackup = target + " is not a regular file";
    return writeSpecial(fd, data, count, mustArrive);
  }
  rep.hadPrevious = true;
  // A second link would keep the old bytes under its name after a rename.
  ReplaceResult withoutCopy = ReplaceResult::kCannotCreate;
  if (old.st_nlink <= 1) {
    std::optional<ReplaceResult> renamed =
        replaceByRename(fd, target, old, data, count, mustArrive, backup, rep, withoutCopy);
    if (renamed) {
      fs.close(fd);
      return *renamed;
    }
  }
  return writeInPlace(fd, target, old, data, count, mustArrive, backup, rep, withoutCopy);
}

std::optional<std::string> replacementName(const std::string& path) {
  FileService& fs = files();
  struct stat st;
  std::string target;
  if (fs.stat(path, st) == 0) {
    if (nameOfOpened(path, st, target)) return target;
    errno = ESTALE;
    return std::nullopt;
  }
  if (errno == ENOENT && newFileName(path, target)) return target;
  if (errno == 0 || errno == ENOENT) errno = EACCES;
  return std::nullopt;
}

std::string linkLeadsTo(const std::string& path) {
  FileService& fs = files();
  struct stat st;
  if (fs.lstat(path, st) != 0 || !S_ISLNK(st.st_mode)) return {};
  // Opened as the kernel follows links, and named by the kernel.
  const int fd = fs.open(path, O_PATH);
  if (fd < 0) return {};
  std::optional<std::string> name = fs.readLink("/proc/self/fd/" + std::to_string(fd));
  fs.close(fd);
  return name.value_or("");
}

bool mayReplace(const std::string& path) {
  struct stat st;
  // Through the kernel first: a link it will not follow is refused.
  const bool exists = files().stat(path, st) == 0;
  if (!exists && errno != ENOENT) return false;
  std::string target;
  if (!exists && !newFileName(path, target)) return false;
  if (exists) target = resolveLinks(path);
  if (exists && S_ISDIR(st.st_mode)) return false;
  if (exists && files().access(target, W_OK) != 0) return false;
  if (exists && !S_ISREG(st.st_mode)) return true;
  // The new contents go into a new file beside the old one.
  return files().access(directoryOf(target), W_OK | X_OK) == 0;
}

}  // namespace kavrin::platform
