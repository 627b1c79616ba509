#include "frontend/rescue_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_names.h"
#include "platform/file_replace.h"
#include "platform/file_service.h"
#include "platform/signal_relay.h"

namespace kavrin::frontend {

namespace {

using platform::FileService;

constexpr int kMaxNumbered = 99;

enum class Outcome { kWritten, kTaken, kFailed };

// Creates `path` afresh and fills it. A file that exists is kTaken; any other
// failure removes what was made and is kFailed.
Outcome writeNew(FileService& fs, const std::string& path, std::string_view bytes) {
  int fd = fs.open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0600);
  if (fd < 0) return errno == EEXIST ? Outcome::kTaken : Outcome::kFailed;
  bool ok = platform::writeAll(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) ==
            bytes.size();
  // Some file systems have nothing to flush and say so; that is no failure.
  ok = ok && (fs.fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP);
  ok = fs.close(fd) == 0 && ok;
  if (!ok) {
    fs.unlink(path);
    return Outcome::kFailed;
  }
  int dirFd = fs.open(platform::directoryOf(path), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    fs.fsync(dirFd);
    fs.close(dirFd);
  }
  return Outcome::kWritten;
}

// Tries STEM.save, STEM.save.1 ... in turn; true with `path` set when one was
// written. `taken` tells whether the plain name was in use.
bool writeNumbered(FileService& fs, const std::string& stem, std::string_view bytes,
                   std::string& path, bool& taken) {
  taken = false;
  for (int i = 0; i <= kMaxNumbered; ++i) {
    path = stem + ".save";
    if (i > 0) path.append(".").append(std::to_string(i));
    switch (writeNew(fs, path, bytes)) {
      case Outcome::kWritten:
        return true;
      case Outcome::kTaken:
        if (i == 0) taken = true;
        continue;
      case Outcome::kFailed:
        return false;
    }
  }
  return false;
}

// Raises the soft limit on the size of written files to the hard one for
// the lifetime of the object: the rescue must not fail where the save did.
class FileSizeLimitLifted {
 public:
  FileSizeLimitLifted() {
    if (getrlimit(RLIMIT_FSIZE, &saved_) != 0 || saved_.rlim_cur == saved_.rlim_max) return;
    rlimit lifted = saved_;
    lifted.rlim_cur = lifted.rlim_max;
    lifted_ = setrlimit(RLIMIT_FSIZE, &lifted) == 0;
  }
  ~FileSizeLimitLifted() {
    if (lifted_) setrlimit(RLIMIT_FSIZE, &saved_);
  }
  FileSizeLimitLifted(const FileSizeLimitLifted&) = delete;
  FileSizeLimitLifted& operator=(const FileSizeLimitLifted&) = delete;

 private:
  rlimit saved_{};
  bool lifted_ = false;
};

// The longest suffix a stem gets.
constexpr std::string_view kLongestSuffix = ".save.99";

// The base name cut so that it and the longest suffix fit in a name.
std::string fittingBase(std::string_view base) {
  const size_t room = NAME_MAX - kLongestSuffix.size();
  if (base.size() <= room) return std::string(base);
  size_t cut = room;
  // Not inside a UTF-8 character.
  while (cut > 0 && (static_cast<uint8_t>(base[cut]) & 0xC0) == 0x80) --cut;
  return std::string(base.substr(0, cut));
}

}  // namespace

std::vector<std::string> rescueStems(const std::string& fileName) {
  const std::string base = fittingBase(platform::baseNameOf(fileName));
  std::vector<std::string> stems;
  stems.push_back(platform::joinPath(platform::directoryOf(fileName), base));
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    stems.push_back(platform::joinPath(home, base));
  stems.push_back(platform::joinPath("/tmp", base));
  return stems;
}

RescueFile writeRescueFile(const std::string& fileName, std::string_view bytes) {
  FileService& fs = platform::files();
  FileSizeLimitLifted lifted;
  // An ending signal that comes now waits for the text to be kept.
  platform::EndingHeldBack heldBack;
  const std::vector<std::string> stems = rescueStems(fileName);
  RescueFile result;
  for (size_t i = 0; i < stems.size(); ++i) {
    std::string path;
    bool taken = false;
    if (!writeNumbered(fs, stems[i], bytes, path, taken)) continue;
    result.path = path;
    if (i > 0)
      result.note = "no file could be made in " + platform::directoryOf(fileName);
    else if (taken)
      result.note = std::string(platform::baseNameOf(stems[0])) + ".save exists";
    return result;
  }
  return result;
}

std::string rescueLine(std::string_view subject, const RescueFile& where) {
  if (where.path.empty()) return std::string(subject) + " could not be written to any file";
  std::string line = std::string(subject) + " is in " + where.path;
  if (!where.note.empty()) line += " (" + where.note + ")";
  return line;
}

namespace {

// The crash rescue's own output, from inside a signal handler: no
// allocation, no stdio, no errno left changed.
class HandlerText {
 public:
  void add(const char* s) {
    while (*s && n_ < sizeof buf_ - 1) buf_[n_++] = *s++;
  }
  void add(std::string_view s) {
    for (char c : s)
      if (n_ < sizeof buf_ - 1) buf_[n_++] = c;
  }
  void addNumber(int v) {
    char digits[12];
    int len = 0;
    do {
      digits[len++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0 && len < 11);
    while (len > 0) {
      char c[2] = {digits[--len], 0};
      add(c);
    }
  }
  // True when nothing was cut off.
  bool whole() const { return n_ < sizeof buf_ - 1; }
  const char* c_str() {
    buf_[n_] = 0;
    return buf_;
  }
  size_t size() const { return n_; }
  void clear() { n_ = 0; }

 private:
  char buf_[PATH_MAX + 64];
  size_t n_ = 0;
};

bool writeWhole(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n > 0) {
      p += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;  // already ending: nothing left to give up for
    } else {
      return false;
    }
  }
  return true;
}

// Writes the bytes with each byte from 80h up as its character in UTF-8,
// through a buffer on the stack.
bool writeCharacters(int fd, const CrashText::Piece& p, const platform::CharMap& chars) {
  char buf[4096];
  size_t n = 0;
  const auto* bytes = static_cast<const uint8_t*>(p.data);
  for (size_t i = 0; i < p.size; ++i) {
    if (n + 4 > sizeof buf) {
      if (!writeWhole(fd, buf, n)) return false;
      n = 0;
    }
    if (bytes[i] < 0x80) {
      buf[n++] = static_cast<char>(bytes[i]);
    } else {
      const std::string_view utf = chars.utf8Of(bytes[i]);
      for (char c : utf) buf[n++] = c;
    }
  }
  return writeWhole(fd, buf, n);
}

// writeNew with plain system calls.
Outcome writeNewFromHandler(const char* path, const CrashText& text) {
  int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? Outcome::kTaken : Outcome::kFailed;
  bool ok = true;
  for (const CrashText::Piece& p : text.piece)
    if (ok && p.size > 0)
      ok = text.chars ? writeCharacters(fd, p, *text.chars) : writeWhole(fd, p.data, p.size);
  ok = ok && (::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP);
  ok = ::close(fd) == 0 && ok;
  if (ok) return Outcome::kWritten;
  ::unlink(path);
  return Outcome::kFailed;
}

}  // namespace

CrashRescue::CrashRescue(const std::string& fileName, TextSource source, void* context)
    : stems_(rescueStems(fileName)), source_(source), context_(context) {
  platform::setCrashHook(&CrashRescue::onCrash, this);
}

CrashRescue::~CrashRescue() {
  platform::setCrashHook(nullptr, nullptr);
}

void CrashRescue::onCrash(int sig, void* self) {
  const int saved = errno;
  static_cast<const CrashRescue*>(self)->rescue(sig);
  errno = saved;
}

void CrashRescue::rescue(int sig) const {
  CrashText text;
  if (!source_(context_, text)) return;
  HandlerText path;
  bool written = false;
  for (const std::string& stem : stems_) {
    bool failed = false;
    for (int i = 0; i <= kMaxNumbered && !written && !failed; ++i) {
      path.clear();
      path.add(std::string_view(stem));
      path.add(".save");
      if (i > 0) {
        path.add(".");
        path.addNumber(i);
      }
      if (!path.whole()) break;
      switch (writeNewFromHandler(path.c_str(), text)) {
        case Outcome::kWritten:
          written = true;
          break;
        case Outcome::kTaken:
          break;
        case Outcome::kFailed:
          failed = true;
          break;
      }
    }
    if (written) break;
  }
  HandlerText line;
  line.add(program_invocation_short_name);
  line.add(": ended by SIG");
  if (const char* abbrev = sigabbrev_np(sig)) line.add(abbrev);
  line.add("; the unsaved text ");
  if (written) {
    line.add("is in ");
    line.add(path.c_str());
  } else {
    line.add("could not be written to any file");
  }
  line.add("\n");
  writeWhole(STDERR_FILENO, line.c_str(), line.size());
}

}  // namespace kavrin::frontend
