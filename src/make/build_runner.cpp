#include "make/build_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/signal_relay.h"

extern char** environ;

namespace kavrin::make {

namespace {

void showAll(int fd, const char* data, size_t n) {
  while (fd >= 0 && n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && platform::retryAfterInterrupt()) continue;
    if (w <= 0) return;  // nowhere to show it: it is still captured
    data += w;
    n -= static_cast<size_t>(w);
  }
}

// Copies everything from `fd` to `showFd` and into `out` until the end.
bool pump(int fd, int showFd, BuildOutput& out, std::string& error) {
  char buf[16384];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && platform::retryAfterInterrupt()) continue;
    if (n < 0) {
      error = std::string("reading the output failed: ") + std::strerror(errno);
      return false;
    }
    if (n == 0) return true;
    showAll(showFd, buf, static_cast<size_t>(n));
    const size_t room = kMaxCaptured - out.text.size();
    if (static_cast<size_t>(n) > room) out.cut = true;
    out.text.append(buf, std::min(room, static_cast<size_t>(n)));
  }
}

// Ignores the keyboard's signals in this process while the build runs, so
// that ^C stops the build and then reaches the caller as its status.
class KeyboardSignalsIgnored {
 public:
  KeyboardSignalsIgnored() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    sigaction(SIGINT, &ign, &oldInt_);
    sigaction(SIGQUIT, &ign, &oldQuit_);
    sigaction(SIGPIPE, &ign, &oldPipe_);
  }
  ~KeyboardSignalsIgnored() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
    sigaction(SIGPIPE, &oldPipe_, nullptr);
  }

 private:
  struct sigaction oldInt_ {
  }, oldQuit_{}, oldPipe_{};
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
  // The command gets the default action for every signal this program
  // handles or ignores, and no blocked signals.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  KeyboardSignalsIgnored quiet;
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
  std::string readError;
  const bool read = pump(fds[0], showFd, out, readError);
  close(fds[0]);
  int status = 0;
  // A signal that ends this program ends the build too, so that the wait
  // comes to an end and the signal can be taken up.
  bool forwarded = false;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    if (!forwarded && platform::endingPending()) {
      kill(pid, SIGTERM);
      forwarded = true;
    }
  }
  if (WIFSIGNALED(status)) {
    out.signal = WTERMSIG(status);
    out.status = 128 + out.signal;
  } else {
    out.status = WEXITSTATUS(status);
  }
  if (!read) error = readError;
  return read;
}

bool readOutput(int fd, int showFd, BuildOutput& out, std::string& error) {
  out = {};
  return pump(fd, showFd, out, error);
}

}  // namespace kavrin::make
