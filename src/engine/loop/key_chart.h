// The key chart: every command with its keys in readable form, then the word
// delimiters, as a program's installation area holds them. `kavrin --keys`
// prints the running program's own chart, `kavrin-keys show` any program's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/installation_area.h"

namespace kavrin::engine {

// One line of the chart: the name in 19 columns, the primary key in 13, the
// secondary key, in readable form ("" for none), no blanks at the end.
std::string chartLine(std::string_view name, const KeySequence& primary,
                      const KeySequence& secondary);
// The chart's line for command n under `tables`.
std::string chartLine(const KeyTables& tables, int command);

// One line per command that has a key (and every assigned command, keys or
// not), then a blank line and "Word delimiters:" with the delimiters.
std::string keyChart(const KeyTables& tables);
// The chart of this program's own installation area.
std::string ownKeyChart();

// A word delimiter in readable form: Tab, Blank and NUL by name, other
// control bytes as ^X, bytes from 7Fh up as <xHH>, the rest as themselves.
std::string delimiterName(uint8_t byte);
// The byte of a delimiter written as delimiterName writes it.
std::optional<uint8_t> delimiterByte(std::string_view name);

}  // namespace kavrin::engine
