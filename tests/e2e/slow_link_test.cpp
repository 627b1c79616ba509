// The real program over a slow line, as through ssh: the test takes the
// program's output in small pieces while it types fast, so that the
// program's writes back up and keys pile up behind them. Once the keyboard is
// idle the screen must be the right one, never a stale one.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

std::string lineText(int i) {
  std::string n = std::to_string(i);
  return "L" + std::string(3 - n.size(), '0') + n + " of a text that fills the screen";
}

TEST(SlowLink, TheScreenSettlesOnWhatTheEditorHolds) {
  TempDir dir;
  std::string text;
  for (int i = 1; i <= 300; ++i) text += lineText(i) + "\r\n";
  dir.write("notes.txt", text);
  PtySession s({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  s.setReadChunk(64);
  // Each key redraws most of the screen; keys come a millisecond apart, and
  // only 64 bytes of output are taken after each: the program's output
  // backs up far behind the keys. The pause paces the typing only.
  const char* keys[] = {"<PgDn>", "<PgDn>", "<PgUp>", "<Down>", "<PgDn>", "<C-End>", "<PgDn>"};
  for (int i = 0; i < 300; ++i) {
    s.sendKeys(keys[i % std::size(keys)]);
    s.readSome();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const size_t readWhileTyping = s.output().size();
  s.sendKeys("<C-PgUp><PgDn><PgDn>");
  // Lines 45 to 67 in the window, the cursor on line 45.
  auto settled = [&] {
    if (s.row(1).find("Line 45 ") == std::string::npos) return false;
    for (int r = 2; r <= 24; ++r)
      if (s.row(r) != lineText(r + 43)) return false;
    return s.row(25) == kHelpLine && s.cursorRow() == 2 && s.cursorCol() == 1;
  };
  EXPECT_TRUE(s.waitUntil(settled, std::chrono::milliseconds(20000))) << s.dump();
  EXPECT_GT(s.output().size(), readWhileTyping + 4096) << "the output did not back up";
  s.setReadChunk(0);
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

}  // namespace
}  // namespace kavrin::testing
