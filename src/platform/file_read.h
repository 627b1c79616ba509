// Reading a whole text file for the editor: the edited file and block files.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace kavrin::platform {

enum class ReadResult {
  kRead,        // the whole file is in `out`
  kMissing,     // no such file (or a directory on the way is missing)
  kNotRegular,  // a directory, pipe, terminal or other device: never read
  kTooLarge,    // the file holds more than the limit
  kFailed,      // it cannot be opened or read; errno tells why
};

// Reads the regular file `path` whole into `out`, at most `limit` bytes; a
// longer file gives kTooLarge. The file is opened without blocking, so a FIFO
// or a terminal is refused at once instead of waiting for a writer or for
// typed lines. The size the system reports is not trusted: files that report
// 0 (those in /proc) are read to their end all the same. `opened`, when
// given, receives the status of the file as it was opened.
ReadResult readRegularFile(const std::string& path, size_t limit, std::string& out,
                           struct stat* opened = nullptr);

}  // namespace kavrin::platform
