#include "platform/printer.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/signal_relay.h"
#include "platform/unique_fd.h"

namespace kavrin::platform {

namespace {

std::string g_target;

constexpr const char* kSpooler = "lp";

// Starts the spooler with its standard input on a pipe; gives the pipe's
// write end and the process, or -1 when the spooler cannot be started.
int startSpooler(pid_t& pid) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  UniqueFd dataRead(fds[0]), dataWrite(fds[1]);
  // Carries the child's errno when exec fails.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  UniqueFd reportRead(fds[0]), reportWrite(fds[1]);
  pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The spooler's messages would land on the editor's screen.
    int null = ::open("/dev/null", O_RDWR);
    if (dup2(dataRead.get(), 0) < 0 || null < 0 || dup2(null, 1) < 0 || dup2(null, 2) < 0)
      _exit(127);
    char* const argv[] = {const_cast<char*>(kSpooler), nullptr};
    execvp(kSpooler, argv);
    int err = errno;
    ssize_t ignored = ::write(reportWrite.get(), &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  dataRead.reset();
  reportWrite.reset();
  int err = 0;
  ssize_t got;
  do {
    got = ::read(reportRead.get(), &err, sizeof err);
  } while (got < 0 && retryAfterInterrupt());
  if (got != 0) {
    // exec failed (there is no spooler on this system), or an ending signal
    // came before the spooler was known to run.
    dataWrite.reset();
    waitpid(pid, nullptr, 0);
    pid = -1;
    return -1;
  }
  return dataWrite.release();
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
  } while (n < 0 && retryAfterInterrupt());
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
    } while (r < 0 && retryAfterInterrupt());
    // Left by an ending signal, the spooler goes on alone; it is not waited for.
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
