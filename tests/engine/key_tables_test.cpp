// The installation area's layout and the key matcher.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base/installation_area.h"
#include "engine/loop/command_table.h"
#include "engine/screen/key_reading.h"

namespace kavrin::engine {
namespace {

int tableEntryBytes(const uint8_t* t) {
  int n = 0;
  while (t[n] != 0) n += 1 + t[n];
  return n;
}

int tableEntries(const uint8_t* t) {
  int n = 0;
  for (const uint8_t* e = t; *e; e += 1 + *e) ++n;
  return n;
}

TEST(InstallationArea, LayoutAndDefaultTables) {
  const uint8_t* a = installationArea.data();
  EXPECT_EQ(0, std::memcmp(a, "BINARY EDITOR INSTALLATION AREA,", 32));
  EXPECT_EQ(a[32], 0x01);
  EXPECT_EQ(tableEntryBytes(primaryKeyTable()), 146);
  EXPECT_EQ(tableEntryBytes(secondaryKeyTable()), 160);
  EXPECT_EQ(tableEntries(primaryKeyTable()), kCommandCount);
  EXPECT_EQ(tableEntries(secondaryKeyTable()), kCommandCount);
  // Everything after each table's end byte is zero up to its 300 bytes.
  for (int off : {kAreaPrimaryOffset, kAreaSecondaryOffset}) {
    int used = tableEntryBytes(a + off);
    for (int i = used; i < kKeyTableAreaSize; ++i) ASSERT_EQ(a[off + i], 0) << off << "+" << i;
  }
  const uint8_t tail[13] = {0x2D, 0x03, 0x7A, 0x02, 0x00, 0x90, 0x04,
                            0x00, 0x32, 0x03, 0x7D, 0x02, 0x00};
  EXPECT_EQ(0, std::memcmp(a + kAreaTailOffset, tail, 13));
  // The blank-only set: blank, NUL, then the end byte.
  const uint8_t* blankOnly = delimiterTable() + kBlankOnlyDelimiterIndex;
  EXPECT_EQ(blankOnly[0], ' ');
  EXPECT_EQ(blankOnly[1], 0);
  EXPECT_EQ(blankOnly[2], 'A');
  EXPECT_EQ(0, std::memcmp(a, defaultInstallationArea(), kInstallationAreaSize));
}

TEST(InstallationArea, UnassignedCommandsDoNothingAndOthersHaveTheirOwnRoutine) {
  for (int n = 0; n < kCommandCount; ++n) {
    bool unassigned = n == 17 || n == 18 || n == 48 || (n >= 54 && n <= 57);
    EXPECT_EQ(handlerOf(n) == &DoNothing, unassigned) << commandName(n);
  }
  EXPECT_STREQ(commandName(kQuit), "Quit");
  EXPECT_EQ(routineFor(999), &DoNothing);
}

struct MatchCase {
  std::vector<uint8_t> keys;
  KeyMatch::Kind kind;
  int entry;  // checked for a match
};

class KeyMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(KeyMatching, AgainstTheSecondaryTable) {
  Workspace w{};
  const MatchCase& c = GetParam();
  w.keySeqLen = static_cast<uint8_t>(c.keys.size());
  for (size_t i = 0; i < c.keys.size(); ++i) w.keySeq[i] = c.keys[i];
  KeyMatch m = matchKeys(w, secondaryKeyTable());
  EXPECT_EQ(m.kind, c.kind);
  if (c.kind != KeyMatch::kNone) {
    EXPECT_EQ(m.entry, c.entry);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyMatching,
    ::testing::Values(
        MatchCase{{0x0B}, KeyMatch::kPrefix, kBlockBegin},       // ^K alone: first ^K entry
        MatchCase{{0x0B, 0x02}, KeyMatch::kExact, kBlockBegin},  // ^K^B
        MatchCase{{0x0B, 'B'}, KeyMatch::kExact, kBlockBegin},   // ^K B folds
        MatchCase{{0x0B, 'b'}, KeyMatch::kExact, kBlockBegin},   // ^K b folds
        MatchCase{{0x0B, '3'}, KeyMatch::kExact, kSetMarker3},   // digits as stored
        MatchCase{{0x11, '0'}, KeyMatch::kExact, kGotoMarker0},
        MatchCase{{0x0B, 'z'}, KeyMatch::kNone, 0},   // ^K^Z is no entry
        MatchCase{{0x0B, 0x00}, KeyMatch::kNone, 0},  // ^K then an extended key
        MatchCase{{0x7F}, KeyMatch::kExact, kDeleteCharLeft},
        MatchCase{{0x03}, KeyMatch::kExact, kPageDown},      // Ctrl-Break's byte
        MatchCase{{0xFF}, KeyMatch::kExact, kUnassigned17},  // first FF slot
        MatchCase{{0x0F, 't'}, KeyMatch::kExact, kToggleTabMode}));

TEST(KeyMatching, ExtendedKeysAreNotFoldedAfterTheirZero) {
  Workspace w{};
  // Primary: 0 4B is CharLeft; a scan code equal to a letter must not fold.
  w.keySeqLen = 2;
  w.keySeq[0] = 0;
  w.keySeq[1] = 0x4B;
  EXPECT_EQ(matchKeys(w, primaryKeyTable()).kind, KeyMatch::kExact);
  EXPECT_EQ(matchKeys(w, primaryKeyTable()).entry, kCharLeft);
  // In a table whose entry is 0 then 0x0B, the scan code 'K' (4B) must not
  // match by folding.
  const uint8_t table[] = {2, 0x00, 0x0B, 0};
  EXPECT_EQ(matchKeys(w, table).kind, KeyMatch::kNone);
  // The unshifted letter after a non-zero prefix does fold.
  const uint8_t exits[] = {2, 0x0B, 0x18, 0};
  w.keySeq[0] = 0x0B;
  w.keySeq[1] = 'x';
  EXPECT_EQ(matchKeys(w, exits).kind, KeyMatch::kExact);
}

TEST(KeyMatching, FoldKey) {
  EXPECT_EQ(foldKey('a'), 1);
  EXPECT_EQ(foldKey('Z'), 26);
  EXPECT_EQ(foldKey('0'), '0');
  EXPECT_EQ(foldKey(0x02), 0x02);
  EXPECT_EQ(foldKey('['), '[');
}

}  // namespace
}  // namespace kavrin::engine
