/*
 * Writes text through stdio and flushes at the end of every call; the line writers put it through
 * printableText first.
 */
#include "instance/plain_output.h"

#include <cstdio>
#include <string>

#include "platform/cp437.h"

namespace kavrin::instance {

void writePlain(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void writePlainLine(std::string_view text) {
  const std::string shown = platform::printableText(text);
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void writeErrorLine(std::string_view text) {
  // Flushed first so that earlier output precedes the error where both streams share a terminal.
  std::fflush(stdout);
  const std::string shown = platform::printableText(text);
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace kavrin::instance
