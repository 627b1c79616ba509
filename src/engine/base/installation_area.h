// The installation area: 804 bytes of the program image, found by its marker
// text, holding the two key tables, the word-delimiter set and the handler
// order. An installation tool may rewrite the tables in place; the engine
// reads them from here every time it matches keys.
#pragma once

#include <array>
#include <cstdint>

namespace kavrin::engine {

inline constexpr int kInstallationAreaSize = 804;
inline constexpr int kAreaMarkerOffset = 0;
inline constexpr int kAreaPrimaryOffset = 33;
inline constexpr int kAreaDelimiterOffset = 333;
inline constexpr int kAreaSecondaryOffset = 365;
inline constexpr int kAreaHandlerOffset = 665;
inline constexpr int kAreaTailOffset = 791;
inline constexpr int kKeyTableAreaSize = 300;
// The blank-only delimiter set begins at the 24th byte of the delimiter list.
inline constexpr int kBlankOnlyDelimiterIndex = 23;

// The area itself, writable so that a patched image takes effect.
extern std::array<uint8_t, kInstallationAreaSize> installationArea;

inline const uint8_t* primaryKeyTable() {
  return installationArea.data() + kAreaPrimaryOffset;
}
inline const uint8_t* secondaryKeyTable() {
  return installationArea.data() + kAreaSecondaryOffset;
}
inline const uint8_t* delimiterTable() {
  return installationArea.data() + kAreaDelimiterOffset;
}
// The handler identity stored for command n (little-endian 16-bit).
uint16_t handlerIdentity(int command);

// The default area, byte for byte, for tests and for restoring a patched one.
const uint8_t* defaultInstallationArea();

}  // namespace kavrin::engine
