/*
 * Writes text by its length, needing no closing zero, and flushes every time so that nothing
 * lingers in stdio's buffer.
 */
#include "frontend/plain_output.h"

#include <cstdio>

namespace kavrin::frontend {

void writePlain(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void writePlainLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void writeErrorLine(std::string_view text) {
  // Pending standard output goes first, so the error line follows it on a shared terminal.
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
}

}  // namespace kavrin::frontend
