// The full-window screen of the keys, as the program's own tables bind them.
#pragma once

#include <string>
#include <vector>

#include "engine/base/installation_area.h"
#include "engine/base/workspace.h"

namespace kavrin::engine {

// One line of the help screen's list.
struct HelpLine {
  enum Kind : uint8_t { kTitle, kEntry, kGap } kind;
  std::string text;
};

// The list the help screen scrolls through: the commands grouped by kind,
// each group under its title, one line per command with its name and keys
// as the key chart writes them and what it does; then the caller's group
// from `page` (null: none). Commands that no key runs are listed all the
// same, without keys.
std::vector<HelpLine> helpLines(const KeyTables& tables, const HelpPage* page,
                                const uint8_t* exitKeys);

// Command 48: the help screen over the whole edit window. PageUp, PageDown,
// LineUp, LineDown (and the moves to the start and end) scroll it, by their
// command numbers; Esc or Help goes back to the text with everything as it
// was. The caller's exit keys do nothing while it is shown.
void Help(Workspace& w);

}  // namespace kavrin::engine
