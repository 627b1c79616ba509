// The call gate: rebasing of the text positions, Reset and Run.
#include <gtest/gtest.h>

#include "engine/base/workspace.h"
#include "instance/editor_instance.h"
#include "support/editor_fixture.h"
#include "support/memory_console.h"

namespace kavrin::instance {
namespace {

using kavrin::testing::crlf;
using kavrin::testing::EditorFixture;

TEST(CallEngine, RebasesPositionsInAndOut) {
  EditorFixture fx;
  fx.load(crlf("one\ntwo\nthree\n"));
  EngineParams& p = fx.params();
  p.blockBegin = engine::TextPos(5);
  p.blockEnd = engine::TextPos(8);
  const int textEnd = p.textEnd.value();
  // Inside the engine they are workspace positions...
  fx.console.then([&] {
    EXPECT_EQ(fx.ws().params.blockBegin.value(), engine::kTextAreaStart + 5);
    EXPECT_EQ(fx.ws().params.textEnd.value(),
              engine::kTextAreaStart + textEnd + 1);  // the run's line break
    EXPECT_EQ(fx.ws().params.spaceEnd.value(), 65503);
  });
  EXPECT_EQ(fx.run(""), -1);
  // ...and a run that does not move them gives them back unchanged.
  EXPECT_EQ(p.blockBegin.value(), 5);
  EXPECT_EQ(p.blockEnd.value(), 8);
  EXPECT_EQ(p.textEnd.value(), textEnd);
  EXPECT_EQ(p.spaceEnd.value(), engine::kTextLimit);
}

TEST(CallEngine, CarriesTheRecordBackWhenTheRunIsLeftByAnException) {
  EditorFixture fx;
  fx.load(crlf("one\ntwo\n"));
  EngineParams& p = fx.params();
  p.blockBegin = engine::TextPos(4);
  const int textEnd = p.textEnd.value();
  // The keys run out inside the run, as a signal or a hang-up would cut it.
  EXPECT_THROW(fx.run("X<Down>", false), platform::KeyScriptExhausted);
  EXPECT_EQ(p.spaceEnd.value(), engine::kTextLimit);
  EXPECT_EQ(p.blockBegin.value(), 4 + 1) << "moved by the stored X, as an offset";
  EXPECT_EQ(p.textEnd.value(), textEnd + 1 + 1) << "the run's line break and the X, as an offset";
  EXPECT_TRUE(fx.ed.IsModified());
}

TEST(Reset, PutsBlockAtTheTextStartAndClearsModified) {
  EditorFixture fx;
  fx.load(crlf("one\ntwo\n"));
  fx.params().blockBegin = engine::TextPos(3);
  fx.params().blockEnd = engine::TextPos(7);
  fx.params().modified = 1;
  fx.ed.Reset();
  EXPECT_EQ(fx.params().blockBegin.value(), 0);
  EXPECT_EQ(fx.params().blockEnd.value(), 0);
  EXPECT_EQ(fx.params().modified, 0);
  EXPECT_FALSE(fx.ed.IsModified());
  EXPECT_EQ(fx.params().spaceEnd.value(), engine::kTextLimit);
}

TEST(Run, QueuedKeysComeBeforeTheKeyboard) {
  EditorFixture fx;
  fx.load("");
  fx.console.type("c");
  fx.console.type("^K^D");
  EXPECT_EQ(fx.ed.Run("ab"), -1);
  EXPECT_EQ(fx.text(), "abc");
  EXPECT_EQ(fx.params().pendingKeys[0], 0);  // the queue was consumed
  EXPECT_TRUE(fx.ed.IsModified());
}

TEST(Run, QuitFromTheQueueNeedsNoKeyboard) {
  EditorFixture fx;
  fx.load(crlf("text\n"));
  EXPECT_EQ(fx.ed.Run("\x0B\x04"), -1);  // ^K^D
  EXPECT_EQ(fx.console.keysLeft(), 0u);
  EXPECT_EQ(fx.text(), crlf("text\n"));
  EXPECT_FALSE(fx.ed.IsModified());
}

}  // namespace
}  // namespace kavrin::instance
