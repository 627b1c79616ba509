/*
 * Puts the terminal into raw mode, carries bytes in both directions and restores the mode at the
 * end. takeOver also installs the signal relay whose wake descriptor receive polls beside the
 * input, so it belongs before the first receive. A send or a read that finds the terminal lost
 * sets gone_, and from then on neither send nor sendAlways writes.
 */
#include "platform/tty_link.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signal_relay.h"

namespace kavrin::platform {

namespace {

// Writes all of it to fd: loops on short writes and interrupted calls, waits
// when the terminal is full. With `stopOnEnding`, gives up as soon as an
// ending signal waits to be taken up. Only async-signal-safe calls.
ByteLink::Sent writeAll(int fd, const char* data, size_t size, bool stopOnEnding) {
  while (size > 0) {
    // Tested again after a short write or an interruption, so kStopped can come with part of the
    // data already written.
    if (stopOnEnding && endingPending()) return ByteLink::Sent::kStopped;
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;  // checked above
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
    } else {
      return ByteLink::Sent::kGone;
    }
  }
  return ByteLink::Sent::kAll;
}

}  // namespace

bool TtyLink::takeOver() {
  if (raw_) return raw_->active();
  installSignalRelay();
  raw_.emplace(inFd_, RawMode::Depth::kFull);
  if (raw_->active()) return true;
  // Destroying the RawMode may change errno, so the cause of the failure is kept across it.
  // Emptying raw_ lets a later takeOver try again.
  const int err = errno;
  raw_.reset();
  errno = err;
  return false;
}

void TtyLink::giveBack() {
  if (raw_) raw_->restore();
}

ByteLink::Sent TtyLink::send(const char* data, size_t size) {
  if (gone_) return Sent::kGone;
  const Sent sent = writeAll(outFd_, data, size, true);
  if (sent == Sent::kGone) gone_ = true;
  return sent;
}

void TtyLink::sendAlways(const char* data, size_t size) {
  if (!gone_) writeAll(outFd_, data, size, false);
}

ByteLink::Received TtyLink::receive(int timeoutMs, std::string& in) {
  Received got;
  pollfd fds[2] = {{inFd_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
  int r = ::poll(fds, 2, timeoutMs);
  if (r < 0) {
    got.gone = errno != EINTR;
    return got;
  }
  if (fds[1].revents & POLLIN) {
    const WakeUps w = takeWakeUps();
    got.resized = w.resized;
    got.repaint = w.repaint;
  }
  // A hang-up is read as well, so bytes still waiting are delivered before a read of 0 reports the
  // end.
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[4096];
    ssize_t n = ::read(inFd_, buf, sizeof buf);
    if (n > 0)
      in.append(buf, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
      got.gone = true;
  }
  if (got.gone) gone_ = true;
  return got;
}

bool TtyLink::size(int& cols, int& rows) {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
  cols = ws.ws_col;
  rows = ws.ws_row;
  return true;
}

}  // namespace kavrin::platform
