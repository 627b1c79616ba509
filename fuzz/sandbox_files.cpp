#include "sandbox_files.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace kavrin::fuzz {

namespace fs = std::filesystem;

SandboxFiles::SandboxFiles() {
  char templ[] = "/tmp/kavrin-fuzz-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("cannot make the fuzz directory");
  dir_ = templ;
  oldCwd_ = fs::current_path().string();
  fs::current_path(dir_);
}

SandboxFiles::~SandboxFiles() {
  std::error_code ec;
  fs::current_path(oldCwd_, ec);
  fs::remove_all(dir_, ec);
}

void SandboxFiles::clear() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir_, ec)) fs::remove_all(entry.path(), ec);
}

bool SandboxFiles::inside(const std::string& path) const {
  fs::path p = path.empty() || path[0] != '/' ? fs::path(dir_) / path : fs::path(path);
  std::string n = p.lexically_normal().string();
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  return n == dir_ || n.compare(0, dir_.size() + 1, dir_ + "/") == 0;
}

namespace {
int refuse() {
  errno = EACCES;
  return -1;
}
}  // namespace

int SandboxFiles::open(const std::string& path, int flags, mode_t mode) {
  return inside(path) ? PosixFileService::open(path, flags, mode) : refuse();
}

int SandboxFiles::stat(const std::string& path, struct stat& st) {
  return inside(path) ? PosixFileService::stat(path, st) : refuse();
}

int SandboxFiles::lstat(const std::string& path, struct stat& st) {
  return inside(path) ? PosixFileService::lstat(path, st) : refuse();
}

std::optional<std::string> SandboxFiles::readLink(const std::string& path) {
  if (!inside(path)) {
    errno = EACCES;
    return std::nullopt;
  }
  return PosixFileService::readLink(path);
}

int SandboxFiles::rename(const std::string& from, const std::string& to) {
  return inside(from) && inside(to) ? PosixFileService::rename(from, to) : refuse();
}

int SandboxFiles::unlink(const std::string& path) {
  return inside(path) ? PosixFileService::unlink(path) : refuse();
}

int SandboxFiles::link(const std::string& existing, const std::string& newName) {
  return inside(existing) && inside(newName) ? PosixFileService::link(existing, newName) : refuse();
}

}  // namespace kavrin::fuzz
