// The file layer of fuzz runs: the real POSIX operations, refused for every
// path outside one scratch directory, so that block file names typed by a
// fuzzer can never reach a file of the machine.
#pragma once

#include <string>

#include "platform/file_service.h"

namespace kavrin::fuzz {

class SandboxFiles : public platform::PosixFileService {
 public:
  // Makes a fresh directory under /tmp, which stands in for the current
  // directory (the process's own is left alone, so that libFuzzer's relative
  // corpus paths keep working).
  SandboxFiles();
  ~SandboxFiles() override;
  SandboxFiles(const SandboxFiles&) = delete;
  SandboxFiles& operator=(const SandboxFiles&) = delete;

  const std::string& dir() const { return dir_; }
  // Removes everything the last case left in the directory.
  void clear();

  int open(const std::string& path, int flags, mode_t mode = 0) override;
  int stat(const std::string& path, struct stat& st) override;
  int lstat(const std::string& path, struct stat& st) override;
  int access(const std::string& path, int mode) override;
  std::optional<std::string> readLink(const std::string& path) override;
  int rename(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int link(const std::string& existing, const std::string& newName) override;
  std::optional<std::string> currentDirectory() override { return dir_; }

 private:
  // The path with a relative one taken from the directory, "." and ".."
  // resolved by name; empty when it does not lie in the directory.
  std::string inside(const std::string& path) const;

  std::string dir_;
};

}  // namespace kavrin::fuzz
