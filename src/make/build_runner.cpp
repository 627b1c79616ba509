#include "make/build_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include "platform/signal_relay.h"

extern char** environ;

namespace kavrin::make {

namespace {

using Clock = std::chrono::steady_clock;

// How often a running build is looked at while its pipe is quiet: its own
// process may end while a process it left behind holds the pipe open.
constexpr int kLookEveryMs = 100;

void showAll(int fd, const char* data, size_t n) {
  while (fd >= 0 && n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // nowhere to show it: it is still captured
    data += w;
    n -= static_cast<size_t>(w);
  }
}

void keep(BuildOutput& out, const char* data, size_t n) {
  const size_t room = kMaxCaptured - out.text.size();
  if (n > room) out.cut = true;
  out.text.append(data, std::min(room, n));
}

// Reads what is there without waiting. 0: the pipe's end; -1: nothing now;
// else the bytes read.
ssize_t readSome(int fd, int showFd, BuildOutput& out) {
  char buf[65536];
  const ssize_t n = read(fd, buf, sizeof buf);
  if (n > 0) {
    showAll(showFd, buf, static_cast<size_t>(n));
    keep(out, buf, static_cast<size_t>(n));
    return n;
  }
  if (n == 0) return 0;
  return -1;
}

// Copies everything from `fd` to `showFd` and into `out` until the end.
bool pump(int fd, int showFd, BuildOutput& out, std::string& error) {
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && platform::retryAfterInterrupt()) continue;
    if (n < 0) {
      error = std::string("reading the output failed: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    showAll(showFd, buf, static_cast<size_t>(n));
    keep(out, buf, static_cast<size_t>(n));
  }
}

void setStatus(BuildOutput& out, int status) {
  if (WIFSIGNALED(status)) {
    out.signal = WTERMSIG(status);
    out.status = 128 + out.signal;
  } else {
    out.status = WEXITSTATUS(status);
  }
}

// True once the build's own process has ended, its status taken.
bool reaped(pid_t pid, BuildOutput& out) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  if (r != pid) return false;
  setStatus(out, status);
  return true;
}

// Passes `sig` to the build's group, gives it the grace to end, then kills
// what is left of it; reads on meanwhile so that no writer blocks.
void endGroup(pid_t pid, int sig, int fd, int showFd, BuildOutput& out, bool ownEnded) {
  kill(-pid, sig);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kEndingGraceMs);
  bool ended = ownEnded;
  while (Clock::now() < deadline) {
    if (!ended) ended = reaped(pid, out);
    // The group is gone when no process of it is left (the build's own
    // counts until it is reaped).
    if (ended && kill(-pid, 0) != 0 && errno == ESRCH) return;
    pollfd p{fd, POLLIN, 0};
    if (fd >= 0 && poll(&p, 1, 20) > 0) {
      if (readSome(fd, showFd, out) == 0) fd = -1;
    } else if (fd < 0) {
      usleep(20000);
    }
  }
  kill(-pid, SIGKILL);
  if (!ended) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    setStatus(out, status);
  }
}

// While the build runs SIGPIPE is ignored: output shown to a closed
// standard output must not end this program before the build is ended.
class PipeSignalIgnored {
 public:
  PipeSignalIgnored() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGPIPE, &ign, &old_);
  }
  ~PipeSignalIgnored() { sigaction(SIGPIPE, &old_, nullptr); }

 private:
  struct sigaction old_ {};
};

}  // namespace

bool runBuild(const std::vector<std::string>& command, int showFd, BuildOutput& out,
              std::string& error) {
  out = {};
  if (command.empty()) {
    error = "no command to run";
    return false;
  }
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  // The command gets a process group of its own, so that a signal can reach
  // every process of the build; the default action for every signal this
  // program handles or ignores; and no blocked signals.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  PipeSignalIgnored quiet;
  pid_t pid;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    error = "cannot run " + command[0] + ": " + std::strerror(spawned);
    out.status = spawned == ENOENT ? 127 : 126;
    return false;
  }
  const int fd = fds[0];
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  const int wake = platform::wakeFd();
  bool ownEnded = false;
  Clock::time_point quietSince = Clock::now();
  for (;;) {
    if (platform::endingPending()) {
      out.endedBy = platform::endingSignal();
      endGroup(pid, out.endedBy, fd, showFd, out, ownEnded);
      close(fd);
      return true;
    }
    if (!ownEnded && reaped(pid, out)) {
      ownEnded = true;
      quietSince = Clock::now();
    }
    int timeout = kLookEveryMs;
    if (ownEnded) {
      const auto quiet =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - quietSince);
      if (quiet.count() >= kQuietPipeMs) break;
      timeout = static_cast<int>(kQuietPipeMs - quiet.count());
    }
    pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = poll(p, wake >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) {
      error = std::string("waiting for the output failed: ") + std::strerror(errno);
      endGroup(pid, SIGTERM, fd, showFd, out, ownEnded);
      close(fd);
      return false;
    }
    if (ready > 0 && (p[1].revents & POLLIN) && !platform::endingPending())
      platform::takeWakeUps();  // a resize: the editor asks for the size when it starts
    if (ready > 0 && (p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = readSome(fd, showFd, out);
      if (n == 0) break;  // every writer has closed the pipe
      if (n > 0) quietSince = Clock::now();
    }
  }
  close(fd);
  if (!ownEnded) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) break;
      if (platform::endingPending()) {
        out.endedBy = platform::endingSignal();
        endGroup(pid, out.endedBy, -1, showFd, out, false);
        return true;
      }
    }
    if (!out.endedBy) setStatus(out, status);
  }
  return true;
}

bool readOutput(int fd, int showFd, BuildOutput& out, std::string& error) {
  out = {};
  struct stat st;
  if (showFd < 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    size_t size = static_cast<size_t>(st.st_size);
    if (size > kMaxCaptured) {
      size = kMaxCaptured;
      out.cut = true;
    }
    // Read, not logBytes: a log cut short by another process while it is
    // read must not end this program with SIGBUS.
    // Huge pages where the system gives them: a buffer of 4 KiB pages costs
    // a fault for each, more than the reading itself.
    void* room = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) {
      error = std::string("no memory for the log: ") + std::strerror(errno);
      return false;
    }
    madvise(room, size, MADV_HUGEPAGE);
    std::shared_ptr<char[]> buffer(static_cast<char*>(room), [size](char* p) { munmap(p, size); });
    size_t got = 0;
    while (got < size) {
      const ssize_t n = read(fd, buffer.get() + got, size - got);
      if (n < 0 && platform::retryAfterInterrupt()) continue;
      if (n < 0) {
        error = std::string("reading the output failed: ") + std::strerror(errno);
        return false;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    out.logBytes = std::move(buffer);
    out.logSize = got;
    return true;
  }
  return pump(fd, showFd, out, error);
}

}  // namespace kavrin::make
