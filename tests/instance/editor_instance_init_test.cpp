// Set-up of an instance: the workspace block, the companion blocks and the
// parameter records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/base/workspace.h"
#include "instance/editor_instance.h"
#include "support/editor_fixture.h"

namespace {
// While set, every nothrow array allocation fails, as when the workspace
// cannot be had.
bool failNothrowArrays = false;
}  // namespace

void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  if (failNothrowArrays) return nullptr;
  try {
    return ::operator new[](n);
  } catch (...) {
    return nullptr;
  }
}

namespace kavrin::instance {
namespace {

using kavrin::testing::EditorFixture;

const uint8_t kNoKeys[1] = {0};

TEST(Init, FrontEndArgumentsGiveTheTextAreaAndWindow) {
  EditorFixture fx;
  EditorInstance& ed = fx.ed;
  ASSERT_EQ(ed.Init(fx.console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, ".TXT", kNoKeys, nullptr),
            0);
  const EngineParams& p = ed.params;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p.workspaceBase) % 16, 0u);
  EXPECT_EQ(p.workspaceSize, engine::kWorkspaceSize);
  EXPECT_EQ(p.textStart.value(), engine::kTextAreaStart);
  EXPECT_EQ(p.textBase, p.workspaceBase);
  EXPECT_EQ(p.spaceEnd.value(), engine::kTextLimit);
  EXPECT_EQ(p.winLeft, 0);
  EXPECT_EQ(p.winTop, 0);
  EXPECT_EQ(p.winRight, 79);
  EXPECT_EQ(p.winBottom, 23);
  EXPECT_EQ(p.modeFlags, 1);
  EXPECT_EQ(p.exitKeys, kNoKeys);
  EXPECT_EQ(p.keyboardHook, nullptr);
  EXPECT_EQ(p.errorTextSource, nullptr);
  EXPECT_EQ(p.cursorOffset, 0);
  EXPECT_EQ(p.modified, 0);
  // An empty queue and an empty error list.
  for (size_t i = 0; i < kPendingKeysSize; ++i) ASSERT_EQ(p.pendingKeys[i], 0) << i;
  ASSERT_NE(p.errorList, nullptr);
  for (size_t i = 0; i < kErrorListSize; ++i) EXPECT_EQ(p.errorList[i], 0);

  const engine::SetupParams& s = *p.setupParams;
  EXPECT_NE(s.installArea, nullptr);  // filled in by the engine's set-up
  EXPECT_STREQ(s.defaultExt, ".TXT");
  const engine::ScreenParams& sc = *s.screenParams;
  EXPECT_EQ(sc.outRight, 79);
  EXPECT_EQ(sc.outBottom, 24);
  EXPECT_EQ(sc.requestedVideoMode, 0xFF);
  EXPECT_EQ(sc.snowCheck, 0);  // kept in the record; nothing reads it
  EXPECT_EQ(std::memcmp(&sc.monoSet, &kMonoSet, 4), 0);
  EXPECT_EQ(std::memcmp(&sc.bwSet, &kBwSet, 4), 0);
  EXPECT_EQ(std::memcmp(&sc.colourSet, &kColourSet, 4), 0);
  // The engine works on its own copies.
  EXPECT_EQ(std::memcmp(&ed.workspace().screen, &sc, sizeof sc), 0);
}

TEST(Init, FailedWorkspaceAllocationGivesOne) {
  EditorFixture fx;
  failNothrowArrays = true;
  uint16_t r =
      fx.ed.Init(fx.console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, "", kNoKeys, nullptr);
  failNothrowArrays = false;
  EXPECT_EQ(r, 1);
  EXPECT_EQ(fx.ed.params.workspaceBase, nullptr);
  EXPECT_EQ(fx.ed.params.fileName, nullptr);
}

TEST(Init, WorkspaceTooSmallForTheStateRecordGivesOne) {
  EditorFixture fx;
  EXPECT_EQ(fx.ed.Init(fx.console, engine::kTextAreaStart, 1, 1, 80, 24, 1, "", kNoKeys, nullptr),
            1);
  EXPECT_EQ(fx.ed.params.workspaceBase, nullptr);
}

// The run start writes a line feed one byte past a text that fills the text
// area: that byte must still lie in the block (an address-sanitizer build
// catches it otherwise).
TEST(Init, FullTextAreaRunStaysInsideTheBlock) {
  EditorFixture fx;
  const size_t room = engine::kTextLimit;
  std::string text;
  while (text.size() + 80 <= room) text += std::string(78, 'x') + "\r\n";
  text += std::string(room - text.size() - 2, 'y') + "\r\n";
  fx.load(text);
  EXPECT_EQ(fx.params().textEnd, fx.params().spaceEnd);
  EXPECT_EQ(fx.run(""), -1);
  EXPECT_EQ(fx.params().textEnd.value(), room);
  EXPECT_EQ(fx.ed.text()[fx.params().textEnd.value()], 0x1A);
}

std::vector<std::pair<uint16_t, uint16_t>> notifiedA;
void notifyA(uint16_t a, uint16_t b) {
  notifiedA.emplace_back(a, b);
}

// The engine's first keyboard poll reports the lock keys as changed, and the
// report reaches the caller's procedure through the trampoline.
TEST(Init, EngineReachesTheNotificationProcedureDuringARun) {
  EditorFixture fx;
  notifiedA.clear();
  fx.hook = notifyA;
  fx.console.setLockKeys(platform::kNumLock);
  fx.load("text\r\n");
  EXPECT_EQ(fx.run(""), -1);
  ASSERT_FALSE(notifiedA.empty());
  EXPECT_EQ(notifiedA.front().first, 1);
  EXPECT_EQ(notifiedA.front().second & platform::kNumLock, platform::kNumLock);
}

}  // namespace
}  // namespace kavrin::instance
