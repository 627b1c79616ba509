/*
 * Turns key tables into text: a row for each command with its name, primary key and secondary key,
 * then the word delimiters. delimiterByte finds a byte by comparing against the names
 * delimiterName gives, so both directions rest on one set of rules. ownKeyChart passes the tables
 * read from the installation area to keyChart, or returns the reason they cannot be read.
 */
#include "instance/key_chart.h"

#include "engine/loop/command_table.h"
#include "platform/key_names.h"

namespace kavrin::instance {

namespace {

constexpr size_t kNameColumns = 19;
constexpr size_t kPrimaryColumns = 13;

void padTo(std::string& s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
}

}  // namespace

std::string delimiterName(uint8_t byte) {
  if (byte == 0x09) return "Tab";
  if (byte == ' ') return "Blank";
  if (byte == 0) return "NUL";
  // Adding 0x40 gives the caret letter: 0x01 becomes "^A".
  if (byte < 0x20) return std::string{'^', static_cast<char>(byte + 0x40)};
  if (byte >= 0x7F) return platform::hexByteName(byte);
  return std::string(1, static_cast<char>(byte));
}

std::optional<uint8_t> delimiterByte(std::string_view name) {
  for (int b = 0; b < 256; ++b)
    if (delimiterName(static_cast<uint8_t>(b)) == name) return static_cast<uint8_t>(b);
  if (name.size() == 5 && name[0] == '<' && (name[1] == 'x' || name[1] == 'X') && name[4] == '>')
    return platform::parseHexByte(name.substr(2, 2));
  return std::nullopt;
}

std::string keyChart(const engine::KeyTables& t) {
  std::string out;
  for (int n = 0; n < engine::kCommandCount; ++n) {
    const engine::KeySequence& p = t.primary[n];
    const engine::KeySequence& s = t.secondary[n];
    // An unassigned command stays out only while it has no key in either table.
    if (engine::isUnassigned(n) && p.length == 0 && s.length == 0) continue;
    std::string line = engine::commandName(n);
    padTo(line, kNameColumns);
    line += platform::keySequenceName(p);
    // The width counts from the start of the line: 19 + 13 puts the secondary key at column 32,
    // unless longer text before it pushes it right.
    padTo(line, kNameColumns + kPrimaryColumns);
    line += platform::keySequenceName(s);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  out += "\nWord delimiters:";
  for (int i = 0; i < t.delimiterCount; ++i) out.append(" ").append(delimiterName(t.delimiters[i]));
  return out + "\n";
}

std::string ownKeyChart() {
  std::string why;
  auto t = engine::readKeyTables(engine::installationArea.data(), &why);
  if (!t) return "The program's installation area is damaged: " + why + "\n";
  return keyChart(*t);
}

}  // namespace kavrin::instance
