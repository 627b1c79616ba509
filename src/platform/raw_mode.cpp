#include "platform/raw_mode.h"

namespace kavrin::platform {

RawMode::RawMode(int fd, Depth depth) : fd_(fd), depth_(depth) {
  wanted_ = 1;
  if (enter()) holdTerminal(this);
}

RawMode::~RawMode() {
  restore();
  releaseTerminal(this);
}

bool RawMode::enter() {
  if (active_) return true;
  // The modes found now are the ones to give back: after a stop the shell
  // may have changed them.
  if (tcgetattr(fd_, &saved_) != 0) return false;
  termios raw = saved_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR);
  raw.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHONL | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (depth_ == Depth::kFull) {
    raw.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | BRKINT | PARMRK | INPCK);
    // Output goes out byte for byte: a screen renderer counts on LF not
    // adding CR.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  }
  if (tcsetattr(fd_, TCSADRAIN, &raw) != 0) return false;
  active_ = 1;
  return true;
}

void RawMode::giveBackTerminal() {
  if (!active_) return;
  active_ = 0;
  tcsetattr(fd_, TCSADRAIN, &saved_);
}

void RawMode::takeTerminalAgain() {
  if (wanted_) enter();
}

void RawMode::restore() {
  wanted_ = 0;
  giveBackTerminal();
}

}  // namespace kavrin::platform
