/*
 * Finds the installation area in a program's bytes, loads a program with its mode and tables, and
 * replaces a program file by renaming a finished one over it. Reading rests on findArea, which
 * accepts an area only if its tables can be read. Writing works on a temporary file first, so a
 * failure up to the rename leaves the old file untouched.
 */
#include "keys/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/loop/command_table.h"
#include "platform/file_replace.h"
#include "platform/unique_fd.h"

namespace kavrin::keys {

std::optional<size_t> findArea(const std::vector<uint8_t>& bytes, std::string* detail) {
  const uint8_t* marker = engine::installationArea.data() + engine::kAreaMarkerOffset;
  auto searcher = std::boyer_moore_horspool_searcher(marker, marker + engine::kAreaMarkerSize);
  auto first = std::search(bytes.begin(), bytes.end(), searcher);
  if (first == bytes.end()) {
    if (detail) *detail = "no installation area";
    return std::nullopt;
  }
  // Starting one byte on also finds a marker that overlaps the first. With two there is no telling
  // which one the program uses.
  if (std::search(first + 1, bytes.end(), searcher) != bytes.end()) {
    if (detail) *detail = "more than one installation area";
    return std::nullopt;
  }
  size_t offset = static_cast<size_t>(first - bytes.begin());
  if (bytes.size() - offset < engine::kInstallationAreaSize) {
    if (detail) *detail = "the installation area is cut short";
    return std::nullopt;
  }
  std::string why;
  if (!engine::readKeyTables(bytes.data() + offset, &why)) {
    if (detail) *detail = why;
    return std::nullopt;
  }
  return offset;
}

std::optional<ProgramFile> readProgramFile(const std::string& path, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  struct stat st {};
  if (!in || stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return std::nullopt;
  }
  ProgramFile p;
  p.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  // Drops the file type but keeps the set-ID bits, which the import looks at.
  p.mode = st.st_mode & 07777;
  std::string detail;
  std::optional<size_t> at = findArea(p.bytes, &detail);
  if (!at) {
    why = std::string(kNotAProgram) + " (" + detail + ")";
    return std::nullopt;
  }
  p.areaOffset = *at;
  // Needs no test: findArea has already read these tables.
  p.tables = *engine::readKeyTables(p.area());
  return p;
}

std::string writeProgramFile(const std::string& path, const std::vector<uint8_t>& bytes,
                             mode_t mode) {
  const std::string dir = platform::directoryOf(path);
  std::string temp;
  // Created in the target's directory because a rename cannot cross file systems.
  platform::UniqueFd fd(platform::createTemporary(dir, 0600, temp));
  if (!fd.valid())
    return std::string("cannot create a file in ") + dir + ": " + std::strerror(errno);
  auto fail = [&](const char* what) {
    // The message is built before unlink, which may change errno.
    std::string why = std::string(what) + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return why;
  };
  if (platform::writeAll(fd.get(), bytes.data(), bytes.size()) != bytes.size())
    return fail("cannot write");
  // Set after the writing, since a write can clear set-ID bits.
  if (fchmod(fd.get(), mode) != 0) return fail("cannot set the mode");
  if (fsync(fd.get()) != 0) return fail("cannot flush");
  // Released first, so that the descriptor is not closed twice.
  if (close(fd.release()) != 0) return fail("cannot close");
  if (rename(temp.c_str(), path.c_str()) != 0) return fail("cannot rename");
  platform::UniqueFd d(open(dir.c_str(), O_RDONLY | O_DIRECTORY));
  // A failure here is not reported: the new file already has its name.
  if (d.valid()) fsync(d.get());
  return "";
}

}  // namespace kavrin::keys
