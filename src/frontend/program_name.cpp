#include "frontend/program_name.h"

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "instance/plain_output.h"
#include "platform/raw_mode.h"
#include "platform/signal_relay.h"

namespace kavrin::frontend {

using instance::writeErrorLine;
using instance::writePlain;
using instance::writePlainLine;

namespace {

// Waits for one key on the terminal in a raw mode held only for the wait, and
// takes the rest of the key's bytes too (an extended key sends several).
void waitForAnyKey() {
  platform::RawMode raw(STDIN_FILENO, platform::RawMode::Depth::kKeys);
  if (!raw.active()) return;
  char buf[64];
  ssize_t n;
  do {
    n = read(STDIN_FILENO, buf, 1);
  } while (n < 0 && platform::retryAfterInterrupt());
  pollfd p{STDIN_FILENO, POLLIN, 0};
  while (n > 0 && poll(&p, 1, 0) > 0 && (p.revents & POLLIN))
    n = read(STDIN_FILENO, buf, sizeof buf);
}

}  // namespace

std::string ownProgramPath() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  return std::string(buf, static_cast<size_t>(n));
}

std::string renamedPath(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string dir = slash == path.npos ? std::string() : std::string(path.substr(0, slash + 1));
  return dir + std::string(kProgramName);
}

bool renameProgramFile(const std::string& path) {
  if (path.empty()) return false;
  const std::string target = renamedPath(path);
  if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a hard link fails just as
  // safely when the name is taken.
  if (link(path.c_str(), target.c_str()) != 0) return false;
  if (unlink(path.c_str()) != 0) {
    unlink(target.c_str());
    return false;
  }
  return true;
}

bool checkProgramName() {
  const std::string path = ownProgramPath();
  if (hasProgramName(path)) return true;
  const std::string name(kProgramName);
  writePlainLine("Please do not rename " + name);
  if (!renameProgramFile(path)) {
    writePlainLine("Please rename " + path + " to " + name);
    return false;
  }
  writePlainLine(path + " renamed to " + name);
  writePlainLine("Use " + name + " from now on.");
  // Without a terminal on standard input there is nobody to press a key: the
  // prompt is left out and the program goes on.
  if (isatty(STDIN_FILENO)) {
    writePlain("Hit any key to continue...");
    waitForAnyKey();
  }
  return true;
}

}  // namespace kavrin::frontend
