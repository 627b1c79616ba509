/*
 * Finds the executable's own path through /proc and passes it with the arguments to runKeysTool,
 * whose result becomes the exit status.
 */
#include <unistd.h>

#include <span>
#include <string>

#include "keys/keys_tool.h"

int main(int argc, char** argv) {
  std::string self;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) self.assign(buf, static_cast<size_t>(n));
  return kavrin::keys::runKeysTool(
      std::span<const char* const>(argv + 1, argc > 1 ? static_cast<size_t>(argc - 1) : 0), self);
}
