// The terminal console on a buffer instead of a terminal, for tests and
// benchmarks: what it sends is appended to a string, keys come from
// injectInput, and time passes only while it waits.
#pragma once

#include <memory>
#include <string>

#include "platform/byte_link.h"
#include "platform/terminal_console.h"

namespace kavrin::platform {

// A byte link that never blocks. A wait for a time lets that time pass on
// its own clock at once; a wait for ever (no key will come) throws
// KeyScriptExhausted, so that a test with a missing key fails instead of
// hanging.
class BufferLink final : public ByteLink {
 public:
  BufferLink(std::string& out, int cols, int rows) : out_(out), cols_(cols), rows_(rows) {}

  bool takeOver() override { return true; }
  void giveBack() override {}
  Sent send(const char* data, size_t size) override;
  void sendAlways(const char* data, size_t size) override { out_.append(data, size); }
  Received receive(int timeoutMs, std::string& in) override;
  bool size(int& cols, int& rows) override;
  Clock::time_point now() override { return now_; }

 private:
  std::string& out_;
  int cols_, rows_;
  Clock::time_point now_{};
};

// A terminal console that renders into `out`, for a terminal of the given
// size; keys come from injectInput.
std::unique_ptr<TerminalConsole> openOnBuffer(std::string& out, RenderCaps caps, int cols = 80,
                                              int rows = 25);

}  // namespace kavrin::platform
