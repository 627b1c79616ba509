// Two instances in one process: each keeps its own workspace, console,
// default extension and keyboard procedure, whatever the other did last.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "instance/editor_instance.h"
#include "instance/file_names.h"
#include "support/editor_fixture.h"

namespace kavrin::instance {
namespace {

using kavrin::testing::crlf;
using kavrin::testing::EditorFixture;

std::vector<uint16_t> heardA, heardB;
void hearA(uint16_t, uint16_t lockBits) {
  heardA.push_back(lockBits);
}
void hearB(uint16_t, uint16_t lockBits) {
  heardB.push_back(lockBits);
}

TEST(SideBySide, InterleavedRunsCarryNothingFromOneInstanceToTheOther) {
  heardA.clear();
  heardB.clear();
  EditorFixture a, b;
  a.extension = ".AAA";
  b.extension = ".BBB";
  a.hook = hearA;
  b.hook = hearB;
  a.console.setLockKeys(platform::kNumLock);
  b.console.setLockKeys(platform::kCapsLock);
  a.load(crlf("alpha\n"));
  b.load(crlf("beta\n"));

  // b was set up last; a's names still get a's extension.
  EXPECT_TRUE(NormaliseName("x", a.ed.defaultExtension()).ends_with("/x.AAA"));
  EXPECT_TRUE(NormaliseName("x", b.ed.defaultExtension()).ends_with("/x.BBB"));

  // a finds "ph" and types behind it; b runs in between; a goes on from
  // where its own cursor was, with its own find text for ^L.
  EXPECT_EQ(a.run("^QFph<Enter><Enter>1"), -1);
  EXPECT_EQ(b.run("^L<Esc>2"), -1);  // b has no find text: ^L finds nothing
  EXPECT_EQ(a.run("^QS^L3"), -1);

  EXPECT_EQ(a.text(), crlf("alph31a\n"));
  EXPECT_EQ(b.text(), crlf("2beta\n"));
  EXPECT_EQ(a.rows(1, 2), "alph31a\n");
  EXPECT_EQ(b.rows(1, 2), "2beta\n");
  EXPECT_NE(a.row(0).find("TEXT.TXT"), std::string::npos) << a.row(0);

  // Each procedure heard only its own console's lock keys.
  ASSERT_FALSE(heardA.empty());
  ASSERT_FALSE(heardB.empty());
  for (uint16_t bits : heardA) EXPECT_EQ(bits, platform::kNumLock);
  for (uint16_t bits : heardB) EXPECT_EQ(bits, platform::kCapsLock);
  // Each has its own history: b's Undo takes back b's change only, a's then
  // its own last.
  EXPECT_EQ(b.run("^_"), -1);
  EXPECT_EQ(a.run("^_"), -1);
  EXPECT_EQ(a.text(), crlf("alph1a\n"));
  EXPECT_EQ(b.text(), crlf("beta\n"));
  EXPECT_EQ(b.run("^^"), -1);
  EXPECT_EQ(b.text(), crlf("2beta\n"));
  EXPECT_EQ(a.run("^_"), -1);
  EXPECT_EQ(a.text(), crlf("alpha\n"));
}

}  // namespace
}  // namespace kavrin::instance
