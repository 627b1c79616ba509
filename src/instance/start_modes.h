// The modes a file starts in, from its name and bytes: tab mode for a
// makefile or a file indented with TABs, auto-indent for a file that is
// mostly indented. The user's own choice, where given, wins.
#pragma once

#include <optional>
#include <string_view>

#include "instance/editor_instance.h"

namespace kavrin::instance {

struct StartModes {
  bool tabs = false;    // tab mode: Tab enters a TAB
  bool indent = false;  // auto-indent
  bool operator==(const StartModes&) const = default;
};

// What the user asked for: each mode on or off, or none to let the file say.
struct ModeChoice {
  std::optional<bool> tabs;    // --tabs, --no-tabs
  std::optional<bool> indent;  // --indent, --no-indent
  bool operator==(const ModeChoice&) const = default;
};

// Reads one of --tabs, --no-tabs, --indent and --no-indent into `choice`;
// false for any other argument.
bool readModeOption(std::string_view arg, ModeChoice& choice);

// The rule, on the file's base name and its bytes (lines end at LF; a line
// counts when it holds anything besides blanks, TABs and its CR; it is
// indented when it begins with a blank or a TAB):
//  - tab mode for a name Makefile, makefile, GNUmakefile or *.mk, and for
//    a file in which more than half of the indented lines begin with a TAB;
//  - auto-indent for a file in which more than half of the lines that count
//    are indented.
StartModes modesFromFile(std::string_view baseName, std::string_view bytes);

// Sets tab mode and auto-indent for the next run of `editor` as the file it
// loaded says, or as `choice` says where it says.
void setStartModes(EditorInstance& editor, const ModeChoice& choice);

}  // namespace kavrin::instance
