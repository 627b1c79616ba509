// The file layer: the few POSIX file operations that loading and saving use,
// behind one small interface so that tests can make any of them fail (a full
// disk, a write error, a failed flush or rename) without needing a real fault.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace kavrin::platform {

// Each operation behaves as its POSIX namesake: on failure it returns -1 (or
// an empty optional) and leaves the reason in errno.
class FileService {
 public:
  virtual ~FileService() = default;

  virtual int open(const std::string& path, int flags, mode_t mode = 0) = 0;
  virtual ssize_t read(int fd, void* buf, size_t count) = 0;
  virtual ssize_t write(int fd, const void* buf, size_t count) = 0;
  // Flushes the file's data (or a directory's entries) to the disk.
  virtual int fsync(int fd) = 0;
  virtual int close(int fd) = 0;
  virtual int fstat(int fd, struct stat& st) = 0;
  virtual int fchmod(int fd, mode_t mode) = 0;
  virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
  // Follows symbolic links.
  virtual int stat(const std::string& path, struct stat& st) = 0;
  // Does not follow a symbolic link in the last component.
  virtual int lstat(const std::string& path, struct stat& st) = 0;
  // Whether this process may use `path` in the ways of `mode` (W_OK, X_OK,
  // ...), as the kernel decides it: read-only mounts and ACLs included.
  virtual int access(const std::string& path, int mode) = 0;
  // The target text of a symbolic link.
  virtual std::optional<std::string> readLink(const std::string& path) = 0;
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  // Gives `existing` the second name `newName` (a hard link).
  virtual int link(const std::string& existing, const std::string& newName) = 0;
  // The process's current directory, absolute.
  virtual std::optional<std::string> currentDirectory() = 0;
  virtual int ftruncate(int fd, off_t length) = 0;
  // fcntl with an integer argument (F_GETFL, F_SETFL).
  virtual int fcntl(int fd, int cmd, int arg) = 0;
  // The names of the file's extended attributes (ACLs among them), each
  // ended by a NUL.
  virtual std::optional<std::string> listXattrs(int fd) = 0;
  virtual std::optional<std::string> getXattr(int fd, const std::string& name) = 0;
  virtual int setXattr(int fd, const std::string& name, const std::string& value) = 0;
  virtual int removeXattr(int fd, const std::string& name) = 0;
};

// The real operations of the system.
class PosixFileService : public FileService {
 public:
  int open(const std::string& path, int flags, mode_t mode = 0) override;
  ssize_t read(int fd, void* buf, size_t count) override;
  ssize_t write(int fd, const void* buf, size_t count) override;
  int fsync(int fd) override;
  int close(int fd) override;
  int fstat(int fd, struct stat& st) override;
  int fchmod(int fd, mode_t mode) override;
  int fchown(int fd, uid_t owner, gid_t group) override;
  int stat(const std::string& path, struct stat& st) override;
  int lstat(const std::string& path, struct stat& st) override;
  int access(const std::string& path, int mode) override;
  std::optional<std::string> readLink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int link(const std::string& existing, const std::string& newName) override;
  std::optional<std::string> currentDirectory() override;
  int ftruncate(int fd, off_t length) override;
  int fcntl(int fd, int cmd, int arg) override;
  std::optional<std::string> listXattrs(int fd) override;
  std::optional<std::string> getXattr(int fd, const std::string& name) override;
  int setXattr(int fd, const std::string& name, const std::string& value) override;
  int removeXattr(int fd, const std::string& name) override;
};

// The file service in use: the POSIX one unless another is installed.
FileService& files();
// Installs `service` (not owned); null puts the POSIX service back.
void installFileService(FileService* service);

// Installs a file service for the lifetime of the object (tests).
class ScopedFileService {
 public:
  explicit ScopedFileService(FileService& service) { installFileService(&service); }
  ~ScopedFileService() { installFileService(nullptr); }
  ScopedFileService(const ScopedFileService&) = delete;
  ScopedFileService& operator=(const ScopedFileService&) = delete;
};

}  // namespace kavrin::platform
