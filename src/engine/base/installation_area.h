// The installation area: 804 bytes of the program image, found by its marker
// text, holding the two key tables, the word-delimiter set and the handler
// order. An installation tool may rewrite the tables in place; the engine
// reads them from here every time it matches keys.
//
// Layout: the 32-byte marker, the byte 01, the primary key table in 300
// bytes, the word delimiters in 32, the secondary key table in 300, the 63
// handler identities (16 bits each, low byte first) and a 13-byte tail. A key
// table holds one entry per command in command order (a length byte 1 to 3
// and the key bytes; a command without a key has the single byte FF) and ends
// with a length byte 0; the rest of its 300 bytes is zero. The delimiter list
// ends with 'A', which the rest of its 32 bytes repeats.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/key_names.h"

namespace kavrin::engine {

inline constexpr int kInstallationAreaSize = 804;
inline constexpr int kAreaMarkerOffset = 0;
inline constexpr int kAreaMarkerSize = 32;
inline constexpr int kAreaVersionOffset = 32;
inline constexpr int kAreaPrimaryOffset = 33;
inline constexpr int kAreaDelimiterOffset = 333;
inline constexpr int kAreaSecondaryOffset = 365;
inline constexpr int kAreaHandlerOffset = 665;
inline constexpr int kAreaTailOffset = 791;
inline constexpr int kKeyTableAreaSize = 300;
inline constexpr int kDelimiterAreaSize = 32;
inline constexpr int kAreaTailSize = 13;
// Entries a key table holds: one per command.
inline constexpr int kKeyTableEntries = 63;
// The blank-only delimiter set begins at the 24th byte of the delimiter list.
inline constexpr int kBlankOnlyDelimiterIndex = 23;
// The byte that ends the delimiter list; it can never be a delimiter.
inline constexpr uint8_t kDelimiterEnd = 'A';
// The single key byte of a command that has no key in a table.
inline constexpr uint8_t kNoKeyByte = 0xFF;

// The parts lie end to end and fill the area exactly.
static_assert(kAreaMarkerOffset + kAreaMarkerSize == kAreaVersionOffset);
static_assert(kAreaVersionOffset + 1 == kAreaPrimaryOffset);
static_assert(kAreaPrimaryOffset + kKeyTableAreaSize == kAreaDelimiterOffset);
static_assert(kAreaDelimiterOffset + kDelimiterAreaSize == kAreaSecondaryOffset);
static_assert(kAreaSecondaryOffset + kKeyTableAreaSize == kAreaHandlerOffset);
static_assert(kAreaHandlerOffset + 2 * kKeyTableEntries == kAreaTailOffset);
static_assert(kAreaTailOffset + kAreaTailSize == kInstallationAreaSize);
// Every entry of a table fits even at its longest, with the end byte.
static_assert(kKeyTableEntries * 4 + 1 <= kKeyTableAreaSize);

// The 13 bytes that end the area.
inline constexpr uint8_t kAreaTail[kAreaTailSize] = {0x2D, 0x03, 0x7A, 0x02, 0x00, 0x90, 0x04,
                                                     0x00, 0x32, 0x03, 0x7D, 0x02, 0x00};

using AreaBytes = std::array<uint8_t, kInstallationAreaSize>;
using platform::KeySequence;

// The keys and delimiters that the area holds, one entry per command in
// each table (an empty sequence: no key).
struct KeyTables {
  std::array<KeySequence, kKeyTableEntries> primary{};
  std::array<KeySequence, kKeyTableEntries> secondary{};
  uint8_t delimiterCount = 0;                                // bytes before the end byte
  std::array<uint8_t, kDelimiterAreaSize - 1> delimiters{};  // NUL is a delimiter too
};

// Writes one key table, its end byte and zero fill at `offset`.
constexpr void writeKeyTable(uint8_t* area, int offset,
                             const std::array<KeySequence, kKeyTableEntries>& entries) {
  int p = offset;
  for (const KeySequence& k : entries) {
    if (k.length == 0) {
      area[p++] = 1;
      area[p++] = kNoKeyByte;
      continue;
    }
    area[p++] = k.length;
    for (int i = 0; i < k.length; ++i) area[p++] = k.bytes[i];
  }
  while (p < offset + kKeyTableAreaSize) area[p++] = 0;
}

// Rewrites the key tables and the delimiter list of an area in place; the
// marker, the handler table and the tail stay as they are. The tables must
// have been checked to fit (keyTableBytes).
constexpr void writeKeyTables(uint8_t* area, const KeyTables& t) {
  writeKeyTable(area, kAreaPrimaryOffset, t.primary);
  writeKeyTable(area, kAreaSecondaryOffset, t.secondary);
  int p = kAreaDelimiterOffset;
  for (int i = 0; i < t.delimiterCount; ++i) area[p++] = t.delimiters[i];
  while (p < kAreaDelimiterOffset + kDelimiterAreaSize) area[p++] = kDelimiterEnd;
}

// A whole area from its tables and the handler identity of every command.
// Only the compiler runs it: the marker text must appear once in the program
// file, in the area, so that a tool finds the area by it.
consteval AreaBytes buildInstallationArea(const KeyTables& t,
                                          const std::array<uint16_t, kKeyTableEntries>& handlers) {
  AreaBytes a{};
  const char marker[] = "BINARY EDITOR INSTALLATION AREA,";
  static_assert(sizeof marker == kAreaMarkerSize + 1);
  for (int i = 0; i < kAreaMarkerSize; ++i)
    a[kAreaMarkerOffset + i] = static_cast<uint8_t>(marker[i]);
  a[kAreaVersionOffset] = 0x01;
  writeKeyTables(a.data(), t);
  for (int n = 0; n < kKeyTableEntries; ++n) {
    a[kAreaHandlerOffset + 2 * n] = static_cast<uint8_t>(handlers[n] & 0xFF);
    a[kAreaHandlerOffset + 2 * n + 1] = static_cast<uint8_t>(handlers[n] >> 8);
  }
  for (int i = 0; i < kAreaTailSize; ++i) a[kAreaTailOffset + i] = kAreaTail[i];
  return a;
}

// Bytes a table of these entries takes in the area, its end byte included.
int keyTableBytes(const std::array<KeySequence, kKeyTableEntries>& entries);

// The marker text, as this program's own area begins with it.
inline const uint8_t* areaMarker();

// Reads the tables of an area whose fixed bytes are sound: the marker, the
// 01 byte, both tables ended within their 300 bytes with entries of 1 to 3
// bytes and at most 63 of them, the delimiter list ended within its area and
// the tail. Gives nothing, with the reason in `why`, for anything else.
std::optional<KeyTables> readKeyTables(const uint8_t* area, std::string* why = nullptr);

// The parts of an area. The engine reaches the program's own area through
// the workspace (its set-up holds the address), never by name.
inline const uint8_t* primaryKeyTable(const uint8_t* area) {
  return area + kAreaPrimaryOffset;
}
inline const uint8_t* secondaryKeyTable(const uint8_t* area) {
  return area + kAreaSecondaryOffset;
}
inline const uint8_t* delimiterTable(const uint8_t* area) {
  return area + kAreaDelimiterOffset;
}
// The handler identity stored for command n (little-endian 16-bit).
uint16_t handlerIdentity(const uint8_t* area, int command);

}  // namespace kavrin::engine
