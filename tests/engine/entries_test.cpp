// The start of a run: a start message the caller set is shown in place of
// the status row until the first key, and only in the first run.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using testing::EditorFixture;

TEST(StartMessage, IsShownUntilTheFirstKey) {
  EditorFixture f;
  f.load("a\nb\n");
  f.ed.SetStartMessage("LF line ends and UTF-8 kept");
  f.console.then([&f] {
    EXPECT_EQ(f.rows(0, 0), "LF line ends and UTF-8 kept");
    EXPECT_EQ(f.attrs(0, 0, 27), std::string(27, 'M'));
    EXPECT_EQ(f.rows(1, 2), "a\nb");
  });
  f.console.type("<Right>");
  f.console.then([&f] { EXPECT_NE(f.rows(0, 0).find("Line 1"), std::string::npos); });
  f.console.type("<Left>");
  f.run("");
  // Once only: the next run starts with the status row.
  f.console.then([&f] { EXPECT_NE(f.rows(0, 0).find("Line 1"), std::string::npos); });
  f.run("<Right>");
}

}  // namespace
}  // namespace kavrin::engine
