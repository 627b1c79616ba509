#include "platform/file_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/signal_relay.h"

namespace kavrin::platform {

int PosixFileService::open(const std::string& path, int flags, mode_t mode) {
  int fd;
  do fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  while (fd < 0 && retryAfterInterrupt());
  return fd;
}

ssize_t PosixFileService::read(int fd, void* buf, size_t count) {
  ssize_t n;
  do n = ::read(fd, buf, count);
  while (n < 0 && retryAfterInterrupt());
  return n;
}

ssize_t PosixFileService::write(int fd, const void* buf, size_t count) {
  ssize_t n;
  do n = ::write(fd, buf, count);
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
