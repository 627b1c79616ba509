/*
 * Asks /proc for the running executable's path, left empty on failure, and starts the tool.
 */
#include <unistd.h>

#include <string>

#include "keys/keys_tool.h"

int main(int argc, char** argv) {
  std::string self;
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) self.assign(buf, static_cast<size_t>(n));
  return kavrin::keys::runKeysTool(argc, argv, self);
}
