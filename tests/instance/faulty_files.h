// A file service that passes every operation to the system except those a
// test tells it to fail, so that a save can meet a full disk, a write error
// or a failed flush or rename on demand (tests run as root, so permissions
// alone cannot make them fail).
#pragma once

#include <cerrno>
#include <functional>
#include <string>

#include "platform/file_service.h"

namespace kavrin::testing {

class FaultyFiles : public platform::PosixFileService {
 public:
  // Fails an open of `path` with `flags` when it gives an errno (0: let it be).
  std::function<int(const std::string& path, int flags)> openFault;
  // Bytes that writes may still store before the disk is "full" (ENOSPC);
  // negative: no limit.
  long writeBudget = -1;
  int writeErrno = 0;  // every write fails with this
  int readErrno = 0;   // every read fails with this
  int fsyncErrno = 0;  // every fsync fails with this
  int closeErrno = 0;  // every close closes the descriptor, then reports this
  int fchmodErrno = 0;
  int fchownErrno = 0;
  int setXattrErrno = 0;
  int linkErrno = 0;
  // Fails an ftruncate when it gives an errno (it is asked each time).
  std::function<int()> ftruncateFault;
  // Fails a rename from `from` to `to` when it gives an errno.
  std::function<int(const std::string& from, const std::string& to)> renameFault;
  bool noCurrentDirectory = false;

  int open(const std::string& path, int flags, mode_t mode) override {
    if (int e = openFault ? openFault(path, flags) : 0) return fail(e);
    return PosixFileService::open(path, flags, mode);
  }
  ssize_t read(int fd, void* buf, size_t count) override {
    if (readErrno) return fail(readErrno);
    return PosixFileService::read(fd, buf, count);
  }
  ssize_t write(int fd, const void* buf, size_t count) override {
    if (writeErrno) return fail(writeErrno);
    if (writeBudget >= 0) {
      if (writeBudget == 0) return fail(ENOSPC);
      if (count > static_cast<size_t>(writeBudget)) count = static_cast<size_t>(writeBudget);
      ssize_t n = PosixFileService::write(fd, buf, count);
      if (n > 0) writeBudget -= n;
      return n;
    }
    return PosixFileService::write(fd, buf, count);
  }
  int fsync(int fd) override {
    if (fsyncErrno) return fail(fsyncErrno);
    return PosixFileService::fsync(fd);
  }
  int close(int fd) override {
    int r = PosixFileService::close(fd);
    return closeErrno ? fail(closeErrno) : r;
  }
  int fchmod(int fd, mode_t mode) override {
    if (fchmodErrno) return fail(fchmodErrno);
    return PosixFileService::fchmod(fd, mode);
  }
  int fchown(int fd, uid_t owner, gid_t group) override {
    if (fchownErrno) return fail(fchownErrno);
    return PosixFileService::fchown(fd, owner, group);
  }
  int setXattr(int fd, const std::string& name, const std::string& value) override {
    if (setXattrErrno) return fail(setXattrErrno);
    return PosixFileService::setXattr(fd, name, value);
  }
  int ftruncate(int fd, off_t length) override {
    if (int e = ftruncateFault ? ftruncateFault() : 0) return fail(e);
    return PosixFileService::ftruncate(fd, length);
  }
  int link(const std::string& existing, const std::string& newName) override {
    if (linkErrno) return fail(linkErrno);
    return PosixFileService::link(existing, newName);
  }
  int rename(const std::string& from, const std::string& to) override {
    if (int e = renameFault ? renameFault(from, to) : 0) return fail(e);
    return PosixFileService::rename(from, to);
  }
  std::optional<std::string> currentDirectory() override {
    if (noCurrentDirectory) {
      errno = ENOENT;
      return std::nullopt;
    }
    return PosixFileService::currentDirectory();
  }

 private:
  static int fail(int e) {
    errno = e;
    return -1;
  }
};

}  // namespace kavrin::testing
