// The installation area: built byte for byte from the command table, read
// back, refused when damaged, and rewritten in its key tables alone.
#include "engine/base/installation_area.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "engine/loop/command_table.h"

namespace kavrin::engine {
namespace {

// The area as the program ships it, 16 bytes a row: the build must reproduce
// it byte for byte. Its first form came before the tables were built from the
// command table; since then only Undo, Redo, Help and GotoLine have taken
// keys in slots that were unassigned, and the handler of the remaining
// unassigned commands is the identity of the first of those left (55).
constexpr const char* kAreaAsShipped[] = {
    "42494e41525920454449544f5220494e",
    "5354414c4c4154494f4e20415245412c",
    "01010d02004b02004d02007302007402",
    "004802005001ff01ff02004902005102",
    "004702004f0200770200750200840200",
    "7602001602001302001202002d01ff01",
    "ff01ff01ff01ff01ff01ff02005201ff",
    "01ff01ff01ff02005301080200410200",
    "4201ff01ff01ff01ff01ff01ff01ff01",
    "ff01ff01ff01ff02003b01ff01ff01ff",
    "01ff01ff01ff01ff01ff01ff01ff01ff",
    "01ff01ff01ff00000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "000000000000000000000000003c3e2c",
    "5b5d2e2a2b2d2f243a3d28297b7d5e23",
    "5c273b09200041414141414141010d01",
    "13010401010106010501180117011a01",
    "12010302111302110402110502111802",
    "1112021103011f011e01ff01ff021102",
    "02110b02111002113002113102113202",
    "11330116010e01190211190114010701",
    "7f020b02020b0b020b14020b08020b30",
    "020b31020b32020b33020b03020b1602",
    "0b19020b12020b17020023020b10020b",
    "040109021109020f1402110701ff01ff",
    "01ff02110c021106021101010c011000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000000000000",
    "00000000000000000000000100020003",
    "000400050006000700080009000a000b",
    "000c000d000e000f0010001100120013",
    "001400150016001700180019001a001b",
    "001c001d001e001f0020002100220023",
    "002400250026002700280029002a002b",
    "002c002d002e002f0030003100320033",
    "003400350036003700370037003a003b",
    "003c003d003e002d037a020090040032",
    "037d0200",
};

// Gives two lower-case digits a byte, high half first, so that 16 bytes make the 32 digits of one
// row and can be compared as text: 0x4B becomes "4b".
std::string hexOf(const uint8_t* bytes, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// Compares row by row, so that a mismatch names the bytes it lies in. The rows listed must cover
// the area exactly: with a row too few its end would go unchecked, and a row too many would make
// the subtraction below wrap and the read run past the end.
TEST(InstallationArea, IsBuiltByteForByteAsShipped) {
  for (size_t row = 0; row < std::size(kAreaAsShipped); ++row) {
    // The last row is short: 4 bytes remain there, matching the 8 digits of the last string.
    size_t n = std::min<size_t>(16, kInstallationAreaSize - row * 16);
    EXPECT_EQ(hexOf(installationArea.data() + row * 16, n), kAreaAsShipped[row])
        << "bytes " << row * 16 << " to " << row * 16 + n - 1;
  }
}

TEST(InstallationArea, ReadsBackAsTheCommandTableLists) {
  auto t = readKeyTables(installationArea.data());
  ASSERT_TRUE(t);
  EXPECT_EQ(keyTableBytes(t->primary), 150);  // 149 bytes of entries and the end byte
  EXPECT_EQ(keyTableBytes(t->secondary), 163);
  for (int n = 0; n < kCommandCount; ++n) {
    EXPECT_EQ(t->primary[n], defaultPrimaryKey(n)) << commandName(n);
    EXPECT_EQ(t->secondary[n], defaultSecondaryKey(n)) << commandName(n);
    EXPECT_EQ(handlerOf(n) == &DoNothing, isUnassigned(n)) << commandName(n);
    EXPECT_EQ(isUnassigned(n), std::string(commandName(n)) == "Unassigned");
  }
  EXPECT_EQ(t->delimiterCount, 25);
  EXPECT_EQ(routineFor(999), &DoNothing);
}

// Every fixed byte that a rewriting tool relies on is checked when reading.
TEST(InstallationArea, ReadingRefusesADamagedArea) {
  struct Damage {
    int offset;
    uint8_t value;
    const char* why;
  };
  const Damage cases[] = {
      {3, 'x', "the marker text is missing"},
      {kAreaVersionOffset, 0x02, "the byte after the marker is not 01"},
      {kAreaTailOffset + 5, 0x00, "the area's last 13 bytes are not as built"},
      {kAreaPrimaryOffset, 4, "the primary key table has an entry of 4 bytes"},
      {kAreaPrimaryOffset + 149, 1, "the primary key table has more than 63 entries"},
      {kAreaSecondaryOffset + 162, 2, "the secondary key table has more than 63 entries"},
  };
  for (const Damage& d : cases) {
    AreaBytes a = installationArea;
    a[d.offset] = d.value;
    std::string why;
    EXPECT_FALSE(readKeyTables(a.data(), &why)) << d.why;
    EXPECT_EQ(why, d.why);
  }
  std::string why;
  AreaBytes noA = installationArea;
  std::fill_n(noA.begin() + kAreaDelimiterOffset, kDelimiterAreaSize, ',');
  EXPECT_FALSE(readKeyTables(noA.data(), &why));
  EXPECT_EQ(why, "the delimiter list has no end");
}

// Entries are packed one behind the other, so an entry that changes its length shifts those after
// it within the table's own space. What starts at kAreaHandlerOffset must not shift with them.
TEST(InstallationArea, RewritingTheTablesKeepsEverythingElse) {
  auto t = readKeyTables(installationArea.data());
  ASSERT_TRUE(t);
  AreaBytes a = installationArea;
  t->secondary[kFind] = {1, {0x1C}};
  t->primary[kQuit] = {2, {0x00, 0x44}};
  writeKeyTables(a.data(), *t);
  // Reading back also runs the checks for damage over the rewritten area, so a table left without
  // its end byte would fail here.
  auto back = readKeyTables(a.data());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->secondary[kFind], (KeySequence{1, {0x1C}}));
  EXPECT_EQ(back->primary[kQuit], (KeySequence{2, {0x00, 0x44}}));
  EXPECT_EQ(0,
            std::memcmp(a.data() + kAreaHandlerOffset, installationArea.data() + kAreaHandlerOffset,
                        kInstallationAreaSize - kAreaHandlerOffset));
}

}  // namespace
}  // namespace kavrin::engine
