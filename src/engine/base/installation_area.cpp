#include "engine/base/installation_area.h"

#include <array>
#include <initializer_list>

#include "engine/base/command_numbers.h"

namespace kavrin::engine {

namespace {

using Area = std::array<uint8_t, kInstallationAreaSize>;
using Keys = std::initializer_list<uint8_t>;

constexpr uint8_t kNoKey = 0xFF;

// Default keys, one entry per command in command order. An empty entry stands
// for "no key" and is stored as the single byte FF.
constexpr Keys kPrimaryKeys[kCommandCount] = {
    {0x0D},       {0x00, 0x4B}, {0x00, 0x4D}, {0x00, 0x73}, {0x00, 0x74}, {0x00, 0x48},
    {0x00, 0x50}, {},           {},           {0x00, 0x49}, {0x00, 0x51}, {0x00, 0x47},
    {0x00, 0x4F}, {0x00, 0x77}, {0x00, 0x75}, {0x00, 0x84}, {0x00, 0x76}, {},
    {},           {0x00, 0x12}, {0x00, 0x2D}, {},           {},           {},
    {},           {},           {},           {},           {0x00, 0x52}, {},
    {},           {},           {},           {0x00, 0x53}, {0x08},       {0x00, 0x41},
    {0x00, 0x42}, {},           {},           {},           {},           {},
    {},           {},           {},           {},           {},           {},
    {},           {},           {},           {},           {},           {},
    {},           {},           {},           {},           {},           {},
    {},           {},           {},
};

constexpr Keys kSecondaryKeys[kCommandCount] = {
    {0x0D},       {0x13},       {0x04},       {0x01},       {0x06},       {0x05},
    {0x18},       {0x17},       {0x1A},       {0x12},       {0x03},       {0x11, 0x13},
    {0x11, 0x04}, {0x11, 0x05}, {0x11, 0x18}, {0x11, 0x12}, {0x11, 0x03}, {},
    {},           {},           {},           {0x11, 0x02}, {0x11, 0x0B}, {0x11, 0x10},
    {0x11, 0x30}, {0x11, 0x31}, {0x11, 0x32}, {0x11, 0x33}, {0x16},       {0x0E},
    {0x19},       {0x11, 0x19}, {0x14},       {0x07},       {0x7F},       {0x0B, 0x02},
    {0x0B, 0x0B}, {0x0B, 0x14}, {0x0B, 0x08}, {0x0B, 0x30}, {0x0B, 0x31}, {0x0B, 0x32},
    {0x0B, 0x33}, {0x0B, 0x03}, {0x0B, 0x16}, {0x0B, 0x19}, {0x0B, 0x12}, {0x0B, 0x17},
    {},           {0x0B, 0x10}, {0x0B, 0x04}, {0x09},       {0x11, 0x09}, {0x0F, 0x14},
    {},           {},           {},           {},           {0x11, 0x0C}, {0x11, 0x06},
    {0x11, 0x01}, {0x0C},       {0x10},
};

// Word delimiters: < > , [ ] . * + - / $ : = ( ) { } ^ # \ ' ; then TAB,
// blank and NUL, ended by 'A'; the blank also begins the blank-only set.
constexpr uint8_t kDelimiters[32] = {
    0x3C, 0x3E, 0x2C, 0x5B, 0x5D, 0x2E, 0x2A, 0x2B, 0x2D, 0x2F, 0x24, 0x3A, 0x3D, 0x28, 0x29, 0x7B,
    0x7D, 0x5E, 0x23, 0x5C, 0x27, 0x3B, 0x09, 0x20, 0x00, 'A',  'A',  'A',  'A',  'A',  'A',  'A'};

constexpr uint8_t kTail[13] = {0x2D, 0x03, 0x7A, 0x02, 0x00, 0x90, 0x04,
                               0x00, 0x32, 0x03, 0x7D, 0x02, 0x00};

constexpr void putTable(Area& a, int offset, const Keys (&keys)[kCommandCount]) {
  int p = offset;
  for (const Keys& k : keys) {
    if (k.size() == 0) {
      a[p++] = 1;
      a[p++] = kNoKey;
    } else {
      a[p++] = static_cast<uint8_t>(k.size());
      for (uint8_t b : k) a[p++] = b;
    }
  }
  a[p] = 0;  // end of table; the rest of the 300 bytes stays zero
}

constexpr bool isUnassigned(int n) {
  return n == 17 || n == 18 || n == 48 || (n >= 54 && n <= 57);
}

constexpr Area buildDefaultArea() {
  Area a{};
  const char marker[] = "BINARY EDITOR INSTALLATION AREA,";
  for (int i = 0; i < 32; ++i) a[kAreaMarkerOffset + i] = static_cast<uint8_t>(marker[i]);
  a[32] = 0x01;
  putTable(a, kAreaPrimaryOffset, kPrimaryKeys);
  for (int i = 0; i < 32; ++i) a[kAreaDelimiterOffset + i] = kDelimiters[i];
  putTable(a, kAreaSecondaryOffset, kSecondaryKeys);
  // Handler identities: the command's own routine, the nothing routine (held
  // at identity 17) for the unassigned commands.
  for (int n = 0; n < kCommandCount; ++n) {
    uint16_t id = isUnassigned(n) ? 17 : static_cast<uint16_t>(n);
    a[kAreaHandlerOffset + 2 * n] = static_cast<uint8_t>(id & 0xFF);
    a[kAreaHandlerOffset + 2 * n + 1] = static_cast<uint8_t>(id >> 8);
  }
  for (int i = 0; i < 13; ++i) a[kAreaTailOffset + i] = kTail[i];
  return a;
}

constexpr Area kDefaultArea = buildDefaultArea();

}  // namespace

// Lives in the program's initialised data, marker first, so that an
// installation tool can find it in the program file and patch it in place.
__attribute__((used)) constinit std::array<uint8_t, kInstallationAreaSize> installationArea =
    kDefaultArea;

uint16_t handlerIdentity(int command) {
  const uint8_t* h = installationArea.data() + kAreaHandlerOffset + 2 * command;
  return static_cast<uint16_t>(h[0] | (h[1] << 8));
}

const uint8_t* defaultInstallationArea() {
  return kDefaultArea.data();
}

}  // namespace kavrin::engine
