// The key matcher: typed sequences against the key tables, with the letter
// after a prefix folded to its control key.
#include "engine/screen/key_reading.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/command_numbers.h"
#include "engine/base/installation_area.h"
#include "engine/base/workspace.h"
#include "engine/loop/command_table.h"

namespace kavrin::engine {
namespace {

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
  KeyMatch m = matchKeys(w, secondaryKeyTable(installationArea.data()));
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
        MatchCase{{0x03}, KeyMatch::kExact, kPageDown},   // Ctrl-Break's byte
        MatchCase{{0xFF}, KeyMatch::kExact, kPrevError},  // first FF slot
        MatchCase{{0x0F, 't'}, KeyMatch::kExact, kToggleTabMode}));

TEST(KeyMatching, ExtendedKeysAreNotFoldedAfterTheirZero) {
  Workspace w{};
  // Primary: 0 4B is CharLeft; a scan code equal to a letter must not fold.
  w.keySeqLen = 2;
  w.keySeq[0] = 0;
  w.keySeq[1] = 0x4B;
  EXPECT_EQ(matchKeys(w, primaryKeyTable(installationArea.data())).kind, KeyMatch::kExact);
  EXPECT_EQ(matchKeys(w, primaryKeyTable(installationArea.data())).entry, kCharLeft);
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
