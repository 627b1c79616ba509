#include "instance/file_names.h"

#include "platform/file_names.h"

namespace kavrin::instance {

std::string NormaliseName(std::string_view name, std::string_view defaultExt) {
  return platform::composeFullName(name, defaultExt);
}

std::string BackupName(std::string_view name) {
  std::string_view base = platform::baseNameOf(name);
  size_t dot = base.rfind('.');
  // Dots that begin the base name (".profile") mark a hidden file, not an
  // extension.
  bool hasExtension = dot != std::string_view::npos &&
                      base.substr(0, dot).find_first_not_of('.') != std::string_view::npos;
  if (!hasExtension) return std::string(name) + ".BAK";
  size_t keep = name.size() - base.size() + dot + 1;
  return std::string(name.substr(0, keep)) + "BAK";
}

}  // namespace kavrin::instance
