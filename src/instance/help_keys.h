// The keys a help line names. A help line spells each command's default key
// in its own way ("^QF"); in a program whose key tables were rewritten, the
// line names the key that now runs the command instead, so that it never
// points at a key that does something else.
#pragma once

#include <string>
#include <string_view>

#include "engine/base/installation_area.h"

namespace kavrin::instance {

// The key to show for `command` under `tables`: `usual` while the default key
// the line names (the primary one, or the secondary where the command has no
// primary key by default) still runs the command; otherwise the readable name
// of the command's key in that same table, else of its key in the other
// table; "" when no key runs it.
std::string helpKeyName(const engine::KeyTables& tables, int command, std::string_view usual);

// One help-line item for the program's own key tables: the key, "=" and
// `text` (what the key does and whatever follows it on the line); "" when no
// key runs the command. A damaged area leaves the usual key.
std::string ownHelpItem(int command, std::string_view usual, std::string_view text);

}  // namespace kavrin::instance
