/*
 * Picks the tab and auto-indent modes for a loaded file. modesFromFile judges them from the base
 * name and the leading blanks of the lines, and setStartModes lets a choice recorded by
 * readModeOption override each one separately. It reads the name and text that Load leaves in the
 * editor, so it belongs after Load.
 */
#include "instance/start_modes.h"

#include <algorithm>
#include <string>

#include "engine/base/workspace.h"

namespace kavrin::instance {

namespace {

bool isMakefileName(std::string_view name) {
  return name == "Makefile" || name == "makefile" || name == "GNUmakefile" ||
         (name.size() > 3 && name.ends_with(".mk"));
}

}  // namespace

bool readModeOption(std::string_view arg, ModeChoice& choice) {
  if (arg == "--tabs" || arg == "--no-tabs") {
    choice.tabs = arg == "--tabs";
  } else if (arg == "--indent" || arg == "--no-indent") {
    choice.indent = arg == "--indent";
  } else {
    return false;
  }
  return true;
}

StartModes modesFromFile(std::string_view baseName, std::string_view bytes) {
  size_t counted = 0, indented = 0, tabbed = 0;
  for (size_t start = 0; start < bytes.size();) {
    // A last line without a line feed ends at the text's end, as min turns npos into the size.
    const size_t end = std::min(bytes.find('\n', start), bytes.size());
    const std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    // The carriage return counts as blank because the held text has CR LF lines.
    if (line.find_first_not_of(" \t\r") == line.npos) continue;
    ++counted;
    if (line[0] != ' ' && line[0] != '\t') continue;
    ++indented;
    if (line[0] == '\t') ++tabbed;
  }
  // Both tests need a strict majority: of 10 counted lines, 5 indented leave indent off and 6 turn
  // it on. An empty text gives no indent, and tabs only by name.
  return {.tabs = isMakefileName(baseName) || 2 * tabbed > indented,
          .indent = 2 * indented > counted};
}

void setStartModes(EditorInstance& editor, const ModeChoice& choice) {
  const std::string_view name(editor.params.fileName ? editor.params.fileName : "");
  // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
  const std::string_view base = name.substr(name.find_last_of('/') + 1);
  const std::string_view text(reinterpret_cast<const char*>(editor.text()),
                              editor.params.textEnd.value());
  const StartModes file = modesFromFile(base, text);
  uint16_t& flags = editor.params.modeFlags;
  const auto set = [&flags](uint16_t bit, bool on) {
    flags = static_cast<uint16_t>(on ? flags | bit : flags & ~bit);
  };
  set(engine::mode::kTabMode, choice.tabs.value_or(file.tabs));
  set(engine::mode::kAutoIndent, choice.indent.value_or(file.indent));
}

}  // namespace kavrin::instance
