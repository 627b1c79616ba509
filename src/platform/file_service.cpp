#include "platform/file_service.h"

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/signal_relay.h"

namespace kavrin::platform {

namespace {

// While an ending signal waits to be taken up, the calls that may wait fail
// at once as interrupted: a signal that came during a partial write (which
// returns the bytes written, not EINTR) then stops the caller's next write,
// whatever loop it is in.
bool refusedForEnding() {
  if (!endingPending()) return false;
  errno = EINTR;
  return true;
}

}  // namespace

int PosixFileService::open(const std::string& path, int flags, mode_t mode) {
  int fd;
  do fd = refusedForEnding() ? -1 : ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && retryAfterInterrupt());
  return fd;
}

ssize_t PosixFileService::read(int fd, void* buf, size_t count) {
  ssize_t n;
  do n = refusedForEnding() ? -1 : ::read(fd, buf, count);
  while (n < 0 && retryAfterInterrupt());
  return n;
}

ssize_t PosixFileService::write(int fd, const void* buf, size_t count) {
  ssize_t n;
  do n = refusedForEnding() ? -1 : ::write(fd, buf, count);
  while (n < 0 && retryAfterInterrupt());
  return n;
}

int PosixFileService::fsync(int fd) {
  return ::fsync(fd);
}
// A close interrupted by a signal has still released the descriptor on Linux,
// so it is not retried.
int PosixFileService::close(int fd) {
  return ::close(fd);
}
int PosixFileService::fstat(int fd, struct stat& st) {
  return ::fstat(fd, &st);
}
int PosixFileService::fchmod(int fd, mode_t mode) {
  return ::fchmod(fd, mode);
}
int PosixFileService::fchown(int fd, uid_t owner, gid_t group) {
  return ::fchown(fd, owner, group);
}
int PosixFileService::stat(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st);
}
int PosixFileService::lstat(const std::string& path, struct stat& st) {
  return ::lstat(path.c_str(), &st);
}
int PosixFileService::access(const std::string& path, int mode) {
  return ::access(path.c_str(), mode);
}

std::optional<std::string> PosixFileService::readLink(const std::string& path) {
  std::vector<char> buf(256);
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

int PosixFileService::rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str());
}
int PosixFileService::unlink(const std::string& path) {
  return ::unlink(path.c_str());
}
int PosixFileService::link(const std::string& existing, const std::string& newName) {
  return ::link(existing.c_str(), newName.c_str());
}

std::optional<std::string> PosixFileService::currentDirectory() {
  std::vector<char> buf(4096);
  for (;;) {
    if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
    if (errno != ERANGE) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

int PosixFileService::ftruncate(int fd, off_t length) {
  int r;
  do r = ::ftruncate(fd, length);
  while (r < 0 && retryAfterInterrupt());
  return r;
}
int PosixFileService::fcntl(int fd, int cmd, int arg) {
  return ::fcntl(fd, cmd, arg);
}

namespace {
// Calls `get` (a size query with a null buffer, then a read) until the value
// fits the buffer, also when it grows in between.
template <typename Get>
std::optional<std::string> readSized(Get get) {
  for (;;) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<size_t>(size), '\0');
    ssize_t n = get(value.data(), value.size());
    if (n >= 0) {
      value.resize(static_cast<size_t>(n));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}
}  // namespace

std::optional<std::string> PosixFileService::listXattrs(int fd) {
  return readSized([fd](char* buf, size_t size) { return ::flistxattr(fd, buf, size); });
}
std::optional<std::string> PosixFileService::getXattr(int fd, const std::string& name) {
  return readSized(
      [&](char* buf, size_t size) { return ::fgetxattr(fd, name.c_str(), buf, size); });
}
int PosixFileService::setXattr(int fd, const std::string& name, const std::string& value) {
  return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}
int PosixFileService::removeXattr(int fd, const std::string& name) {
  return ::fremovexattr(fd, name.c_str());
}

namespace {
PosixFileService posixFiles;
FileService* installed = &posixFiles;
}  // namespace

FileService& files() {
  return *installed;
}
void installFileService(FileService* service) {
  installed = service ? service : &posixFiles;
}

}  // namespace kavrin::platform
