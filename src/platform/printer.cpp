#include "platform/printer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace kavrin::platform {

namespace {

std::string g_target;

constexpr const char* kSpooler = "lp";

// Starts the spooler with its standard input on a pipe; gives the pipe's
// write end and the process, or -1 when the spooler cannot be started.
int startSpooler(pid_t& pid) {
  int data[2];
  int report[2];  // carries the child's errno when exec fails
  if (pipe2(data, O_CLOEXEC) != 0) return -1;
  if (pipe2(report, O_CLOEXEC) != 0) {
    ::close(data[0]);
    ::close(data[1]);
    return -1;
  }
  pid = fork();
  if (pid < 0) {
    for (int fd : {data[0], data[1], report[0], report[1]}) ::close(fd);
    return -1;
  }
  if (pid == 0) {
    // The spooler's messages would land on the editor's screen.
    int null = ::open("/dev/null", O_RDWR);
    if (dup2(data[0], 0) < 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0) _exit(127);
    char* const argv[] = {const_cast<char*>(kSpooler), nullptr};
    execvp(kSpooler, argv);
    int err = errno;
    ssize_t ignored = ::write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  ::close(data[0]);
  ::close(report[1]);
  int err = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got > 0) {
    // exec failed: there is no spooler on this system.
    ::close(data[1]);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
  }
  return data[1];
}

}  // namespace

void setPrinterTarget(std::string_view path) {
  g_target = std::string(path);
}

const std::string& printerTarget() {
  return g_target;
}

PrintJob::~PrintJob() {
  close();
}

bool PrintJob::open() {
  if (fd_ >= 0) return true;
  failed_ = false;
  if (g_target.empty()) {
    fd_ = startSpooler(spooler_);
  } else {
    fd_ = ::open(g_target.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
  }
  if (fd_ < 0) return false;
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &savedMask_);
  return true;
}

void PrintJob::put(uint8_t b) {
  if (fd_ < 0 || failed_) return;
  ssize_t n;
  do {
    n = ::write(fd_, &b, 1);
  } while (n < 0 && errno == EINTR);
  if (n != 1) failed_ = true;
}

bool PrintJob::close() {
  if (fd_ < 0) return false;
  bool ok = !failed_;
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  if (spooler_ > 0) {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(spooler_, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r != spooler_ || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    spooler_ = -1;
  }
  // A write into a pipe the spooler had closed left a SIGPIPE pending; take
  // it before the signal is let through again.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  if (sigismember(&pending, SIGPIPE) && !sigismember(&savedMask_, SIGPIPE)) {
    timespec zero{};
    sigtimedwait(&pipeSignal, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &savedMask_, nullptr);
  return ok;
}

}  // namespace kavrin::platform
