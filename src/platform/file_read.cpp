/*
 * Opens the file, checks type and size on the open descriptor, then reads to the end into a buffer
 * that grows to at most one byte past the limit. Each return after the open closes the descriptor
 * first.
 */
#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_service.h"

namespace kavrin::platform {

ReadResult readRegularFile(const std::string& path, size_t limit, std::string& out,
                           struct stat* opened) {
  out.clear();
  FileService& fs = files();
  int fd = fs.open(path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? ReadResult::kMissing : ReadResult::kFailed;
  struct stat st;
  if (fs.fstat(fd, st) != 0) {
    // The close may overwrite errno, which the caller reads for the reason.
    int error = errno;
    fs.close(fd);
    errno = error;
    return ReadResult::kFailed;
  }
  if (opened) *opened = st;
  if (!S_ISREG(st.st_mode)) {
    fs.close(fd);
    return ReadResult::kNotRegular;
  }
  if (static_cast<uint64_t>(st.st_size) > limit) {
    fs.close(fd);
    return ReadResult::kTooLarge;
  }
  // One byte more than the limit may be read, so that a file that grew or
  // reported a wrong size is still found too large.
  const size_t most = limit + 1;
  size_t got = 0;
  // The spare byte leaves room to see the end: with 10 bytes reported, the buffer takes 11, and
  // the read after the tenth byte returns 0 without growing it.
  out.resize(std::min(most, static_cast<size_t>(st.st_size) + 1));
  for (;;) {
    if (got == out.size()) {
      if (out.size() == most) break;
      out.resize(std::min(most, out.size() * 2 + 4096));
    }
    ssize_t n = fs.read(fd, out.data() + got, out.size() - got);
    if (n < 0) {
      int error = errno;
      fs.close(fd);
      out.clear();
      errno = error;
      return ReadResult::kFailed;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  fs.close(fd);
  out.resize(got);
  if (got > limit) {
    out.clear();
    return ReadResult::kTooLarge;
  }
  return ReadResult::kRead;
}

}  // namespace kavrin::platform
