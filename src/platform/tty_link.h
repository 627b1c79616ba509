// The byte link on a real terminal: standard input and output in raw mode,
// waits that wake for the signal relay too.
#pragma once

#include <memory>
#include <optional>

#include "platform/byte_link.h"
#include "platform/raw_mode.h"

namespace kavrin::platform {

class TtyLink final : public ByteLink {
 public:
  // The terminal that reads from inFd and writes to outFd (not owned).
  TtyLink(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

  bool takeOver() override;
  void giveBack() override;
  Sent send(const char* data, size_t size) override;
  void sendAlways(const char* data, size_t size) override;
  Received receive(int timeoutMs, std::string& in) override;
  bool size(int& cols, int& rows) override;

 private:
  int inFd_, outFd_;
  std::optional<RawMode> raw_;
  bool gone_ = false;
};

}  // namespace kavrin::platform
