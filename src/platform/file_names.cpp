#include "platform/file_names.h"

#include <optional>

#include "platform/file_service.h"

namespace kavrin::platform {

std::string_view baseNameOf(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string composeFullName(std::string_view typed, std::string_view defaultExt) {
  std::string out;
  if (typed.empty() || typed.front() != '/') {
    // Without a current directory the name stays relative: it still names
    // the same file, where putting it under "/" would name another.
    if (std::optional<std::string> cwd = files().currentDirectory()) {
      out = *cwd;
      if (out.empty() || out.back() != '/') out += '/';
    }
  }
  out += typed;
  if (baseNameOf(out).find('.') == std::string_view::npos) out += defaultExt;
  return out;
}

}  // namespace kavrin::platform
