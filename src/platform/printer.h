// The printer of this platform. Printed bytes go to the system's print
// spooler (the lp command, fed on its standard input), or to a printer device
// or file that the front end or a test names at set-up.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrin::platform {

// Sends later print jobs to `path`, a printer device or a file (a file is
// appended to); an empty path sends them to the print spooler again.
void setPrinterTarget(std::string_view path);
// The target set last; empty for the print spooler.
const std::string& printerTarget();

// One print job: opened, fed one byte at a time, closed. A job that is not
// closed is closed when it goes out of scope.
class PrintJob {
 public:
  PrintJob() = default;
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  // Starts the job; false when no printer can be reached (no target set and
  // no spooler on this system, or the target cannot be opened).
  bool open();
  // Sends one byte; a failure is remembered and reported by close().
  void put(uint8_t b);
  // Ends the job, waiting for the spooler to take it; false when a byte could
  // not be sent or the spooler reported a failure.
  bool close();

 private:
  int fd_ = -1;
  pid_t spooler_ = -1;
  bool failed_ = false;
  // The signal mask before the job: SIGPIPE is held off while it runs, so a
  // spooler that goes away fails the job instead of ending the editor.
  sigset_t savedMask_{};
};

}  // namespace kavrin::platform
