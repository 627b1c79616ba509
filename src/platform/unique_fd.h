// An open file descriptor with one owner: closed when the owner goes, handed
// on by moving, never closed twice.
#pragma once

#include <unistd.h>

#include <utility>

namespace kavrin::platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives up ownership without closing; -1 when nothing was owned.
  int release() { return std::exchange(fd_, -1); }
  // Closes what is owned (a close interrupted by a signal has still released
  // the descriptor on Linux, so it is not retried) and takes `fd`. Gives the
  // close's result, 0 when nothing was owned.
  int reset(int fd = -1) {
    int result = fd_ >= 0 ? ::close(fd_) : 0;
    fd_ = fd;
    return result;
  }

 private:
  int fd_ = -1;
};

}  // namespace kavrin::platform
