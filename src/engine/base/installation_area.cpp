/*
 * Checks an installation area and turns its packed key tables and delimiter list into a KeyTables
 * value. The fixed bytes are compared first, then both key tables are parsed, then the delimiters,
 * and the first failure ends the reading with no result. The reason text is written only on
 * failure, so a caller's string keeps its old content on success.
 */
#include "engine/base/installation_area.h"

#include <cstring>

namespace kavrin::engine {

namespace {

void say(std::string* why, const std::string& text) {
  if (why) *why = text;
}

// Reads one key table at `offset`; false when it is not ended within its
// 300 bytes, has an entry of another length than 1 to 3, or more than 63.
bool readKeyTable(const uint8_t* area, int offset, std::array<KeySequence, kKeyTableEntries>& out,
                  const char* which, std::string* why) {
  int p = 0;
  int n = 0;
  for (;;) {
    if (p >= kKeyTableAreaSize) {
      say(why, std::string("the ") + which + " key table has no end");
      return false;
    }
    uint8_t len = area[offset + p];
    if (len == 0) return true;
    if (len > 3) {
      say(why, std::string("the ") + which + " key table has an entry of " + std::to_string(len) +
                   " bytes");
      return false;
    }
    // The end byte is tested before this, so a table of exactly 63 entries passes; a 64th would be
    // stored past the array.
    if (n == kKeyTableEntries) {
      say(why, std::string("the ") + which + " key table has more than 63 entries");
      return false;
    }
    // The length byte after this entry must also lie inside the table: at p = 297 a 2-byte entry
    // would put it at 300, the first byte beyond.
    if (p + 1 + len >= kKeyTableAreaSize) {
      say(why, std::string("the ") + which + " key table has no end");
      return false;
    }
    KeySequence k;
    // FF means no key only as a lone byte; in a longer entry it is kept as a key byte.
    if (!(len == 1 && area[offset + p + 1] == kNoKeyByte)) {
      k.length = len;
      for (int i = 0; i < len; ++i) k.bytes[i] = area[offset + p + 1 + i];
    }
    out[n++] = k;
    p += 1 + len;
  }
}

}  // namespace

int keyTableBytes(const std::array<KeySequence, kKeyTableEntries>& entries) {
  // Starts at 1 for the end byte; a command without a key still takes two bytes, so 63 of them
  // give 127.
  int n = 1;
  for (const KeySequence& k : entries) n += 1 + (k.length == 0 ? 1 : k.length);
  return n;
}

std::optional<KeyTables> readKeyTables(const uint8_t* area, std::string* why) {
  // The marker in two pieces, so that the whole text stays unique in the
  // program file: a tool finds the area by it.
  constexpr char kMarkerHead[] = "BINARY EDITOR ";
  constexpr char kMarkerRest[] = "INSTALLATION AREA,";
  static_assert(sizeof kMarkerHead - 1 + sizeof kMarkerRest - 1 == kAreaMarkerSize);
  if (std::memcmp(area + kAreaMarkerOffset, kMarkerHead, sizeof kMarkerHead - 1) != 0 ||
      std::memcmp(area + kAreaMarkerOffset + sizeof kMarkerHead - 1, kMarkerRest,
                  sizeof kMarkerRest - 1) != 0) {
    say(why, "the marker text is missing");
    return std::nullopt;
  }
  if (area[kAreaVersionOffset] != 0x01) {
    say(why, "the byte after the marker is not 01");
    return std::nullopt;
  }
  if (std::memcmp(area + kAreaTailOffset, kAreaTail, kAreaTailSize) != 0) {
    say(why, "the area's last 13 bytes are not as built");
    return std::nullopt;
  }
  KeyTables t;
  if (!readKeyTable(area, kAreaPrimaryOffset, t.primary, "primary", why)) return std::nullopt;
  if (!readKeyTable(area, kAreaSecondaryOffset, t.secondary, "secondary", why)) return std::nullopt;
  int n = 0;
  while (area[kAreaDelimiterOffset + n] != kDelimiterEnd) {
    // Stops at 31 delimiters at most, which is what the delimiters array holds; an 'A' in the
    // first byte gives an empty set.
    if (++n == kDelimiterAreaSize) {
      say(why, "the delimiter list has no end");
      return std::nullopt;
    }
  }
  t.delimiterCount = static_cast<uint8_t>(n);
  std::memcpy(t.delimiters.data(), area + kAreaDelimiterOffset, static_cast<size_t>(n));
  return t;
}

// The command is not range-checked and must be 0 to 62. Stored bytes 34 12 give 1234h.
uint16_t handlerIdentity(const uint8_t* area, int command) {
  const uint8_t* h = area + kAreaHandlerOffset + 2 * command;
  return static_cast<uint16_t>(h[0] | (h[1] << 8));
}

}  // namespace kavrin::engine
