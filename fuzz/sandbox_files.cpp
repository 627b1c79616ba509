/*
 * Keeps file operations under one scratch directory made by the constructor. The overrides that
 * take a path pass it through inside(), which yields a normalized absolute path or an empty
 * string; an empty result fails with EACCES, and otherwise the normalized path goes to
 * PosixFileService. The directory lasts as long as the object, while clear() empties it between
 * uses.
 */
#include "sandbox_files.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

namespace kavrin::fuzz {

namespace fs = std::filesystem;

SandboxFiles::SandboxFiles() {
  // mkdtemp overwrites the X's in place, so this has to be a writable array.
  char templ[] = "/tmp/kavrin-fuzz-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("cannot make the fuzz directory");
  dir_ = templ;
}

SandboxFiles::~SandboxFiles() {
  std::error_code ec;
  // The error_code overload reports failure through ec, so the destructor does not throw on a file
  // system error.
  fs::remove_all(dir_, ec);
}

void SandboxFiles::clear() {
  std::error_code ec;
  // Removes the entries but not dir_ itself, which later calls still resolve against.
  for (const auto& entry : fs::directory_iterator(dir_, ec)) fs::remove_all(entry.path(), ec);
}

std::string SandboxFiles::inside(const std::string& path) const {
  fs::path p = path.empty() || path[0] != '/' ? fs::path(dir_) / path : fs::path(path);
  // Works on the name alone, so a file about to be created resolves too; "../x" becomes /tmp/x and
  // is refused below.
  std::string n = p.lexically_normal().string();
  while (n.size() > 1 && n.back() == '/') n.pop_back();
  // Comparing with the slash included keeps out a sibling whose name merely starts with dir_, such
  // as dir_ + "2/f".
  return n == dir_ || n.compare(0, dir_.size() + 1, dir_ + "/") == 0 ? n : std::string();
}

namespace {
int refuse() {
  errno = EACCES;
  return -1;
}
}  // namespace

int SandboxFiles::open(const std::string& path, int flags, mode_t mode) {
  std::string p = inside(path);
  return p.empty() ? refuse() : PosixFileService::open(p, flags, mode);
}

int SandboxFiles::stat(const std::string& path, struct stat& st) {
  std::string p = inside(path);
  return p.empty() ? refuse() : PosixFileService::stat(p, st);
}

int SandboxFiles::lstat(const std::string& path, struct stat& st) {
  std::string p = inside(path);
  return p.empty() ? refuse() : PosixFileService::lstat(p, st);
}

int SandboxFiles::access(const std::string& path, int mode) {
  std::string p = inside(path);
  return p.empty() ? refuse() : PosixFileService::access(p, mode);
}

std::optional<std::string> SandboxFiles::readLink(const std::string& path) {
  std::string p = inside(path);
  if (p.empty()) {
    errno = EACCES;
    return std::nullopt;
  }
  return PosixFileService::readLink(p);
}

int SandboxFiles::rename(const std::string& from, const std::string& to) {
  std::string a = inside(from), b = inside(to);
  return a.empty() || b.empty() ? refuse() : PosixFileService::rename(a, b);
}

int SandboxFiles::unlink(const std::string& path) {
  std::string p = inside(path);
  return p.empty() ? refuse() : PosixFileService::unlink(p);
}

int SandboxFiles::link(const std::string& existing, const std::string& newName) {
  std::string a = inside(existing), b = inside(newName);
  return a.empty() || b.empty() ? refuse() : PosixFileService::link(a, b);
}

}  // namespace kavrin::fuzz
