#include <string>
#include <string_view>

#include "instance/editor_instance.h"
#include "platform/file_service.h"

namespace kavrin::instance {

namespace {

std::string_view baseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const char* defaultExtension() {
  engine::Workspace* w = lastEnteredWorkspace();
  return w && w->setup.defaultExt ? w->setup.defaultExt : "";
}

}  // namespace

std::string NormaliseName(std::string_view name) {
  std::string out;
  if (name.empty() || name.front() != '/') {
    // Without a current directory the name stays relative: it still names
    // the same file, where putting it under "/" would name another.
    if (std::optional<std::string> cwd = platform::files().currentDirectory()) {
      out = *cwd;
      if (out.empty() || out.back() != '/') out += '/';
    }
  }
  // Blanks and punctuation are ordinary in Linux names; only a control
  // character ends the name.
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) break;
    out += c;
  }
  if (baseName(out).find('.') == std::string_view::npos) out += defaultExtension();
  return out;
}

std::string BackupName(std::string_view name) {
  std::string_view base = baseName(name);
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
