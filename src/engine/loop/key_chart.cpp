#include "engine/loop/key_chart.h"

#include "engine/loop/command_table.h"
#include "platform/key_names.h"

namespace kavrin::engine {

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

std::string chartLine(std::string_view name, const KeySequence& primary,
                      const KeySequence& secondary) {
  std::string line(name);
  padTo(line, kNameColumns);
  line += platform::keySequenceName(primary);
  padTo(line, kNameColumns + kPrimaryColumns);
  line += platform::keySequenceName(secondary);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string chartLine(const KeyTables& t, int command) {
  return chartLine(commandName(command), t.primary[command], t.secondary[command]);
}

std::string keyChart(const KeyTables& t) {
  std::string out;
  for (int n = 0; n < kCommandCount; ++n) {
    if (isUnassigned(n) && t.primary[n].length == 0 && t.secondary[n].length == 0) continue;
    out += chartLine(t, n) + "\n";
  }
  out += "\nWord delimiters:";
  for (int i = 0; i < t.delimiterCount; ++i) out.append(" ").append(delimiterName(t.delimiters[i]));
  return out + "\n";
}

std::string ownKeyChart() {
  std::string why;
  auto t = readKeyTables(installationArea.data(), &why);
  if (!t) return "The program's installation area is damaged: " + why + "\n";
  return keyChart(*t);
}

}  // namespace kavrin::engine
