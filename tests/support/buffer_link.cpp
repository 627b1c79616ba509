/*
 * Stands in for a terminal: output collects in the caller's string, and waiting moves a private
 * clock forward instead of sleeping.
 */
#include "support/buffer_link.h"

#include "support/memory_console.h"

namespace kavrin::platform {

ByteLink::Sent BufferLink::send(const char* data, size_t size) {
  out_.append(data, size);
  return Sent::kAll;
}

ByteLink::Received BufferLink::receive(int timeoutMs, std::string&) {
  // A negative timeout means a wait without end, as in poll.
  if (timeoutMs < 0) throw KeyScriptExhausted();
  now_ += std::chrono::milliseconds(timeoutMs);
  // Nothing is added to the input string.
  return {};
}

bool BufferLink::size(int& cols, int& rows) {
  cols = cols_;
  rows = rows_;
  return true;
}

std::unique_ptr<TerminalConsole> openOnBuffer(std::string& out, RenderCaps caps, int cols,
                                              int rows) {
  std::string error;
  return TerminalConsole::openOnLink(std::make_unique<BufferLink>(out, cols, rows), caps, error);
}

}  // namespace kavrin::platform
