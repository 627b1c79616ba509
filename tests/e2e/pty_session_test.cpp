// The test harness itself, driven by the shell: until the screen it reads is
// right, no end-to-end test can be believed.
#include "support/pty_session.h"

#include <gtest/gtest.h>

#include "support/key_bytes.h"

namespace kavrin::testing {
namespace {

// The shell prints known escape sequences or hands typed bytes back, and the harness must report
// the matching rows, colours, cursor, scrollback and raw output. Key names are also turned into
// bytes without a program. Screen checks wait for the exit first, so that they read the final
// state.
TEST(PtySession, ReadsTextColoursCursorAndExitCode) {
  PtySession s({.program = "/bin/sh",
                .args = {"-c",
                         "printf '\\033[25;1H\\033[30;47mup \\342\\206\\221\\033[0m"
                         "\\033[1;5Hrow one\\033[3;2H'; exit 3"}});
  EXPECT_EQ(s.waitForExit(), 3);
  EXPECT_EQ(s.row(25), "up \u2191");
  EXPECT_EQ(s.row(1), "    row one");
  EXPECT_EQ(s.cursorRow(), 3);
  EXPECT_EQ(s.cursorCol(), 2);
  // The column comes first: (1, 25) is the u of "up".
  const TermCell help = s.cell(1, 25), plain = s.cell(1, 1);
  EXPECT_EQ(help.fg, (Rgb{0, 0, 0}));
  EXPECT_NE(help.bg, plain.bg);
  EXPECT_EQ(plain.bg, (Rgb{0, 0, 0}));
}

TEST(PtySession, KeysReachTheProgramAndScrolledRowsAreKept) {
  // head copies the typed bytes back unchanged.
  PtySession s({.program = "/bin/sh",
                .args = {"-c",
                         "stty raw -echo; i=0; while [ $i -lt 30 ]; do echo l$i; i=$((i+1)); "
                         "done; head -c 6; echo; exit 0"}});
  // Raw mode is set before the loop prints, so once l29 shows, keys are not held back for Enter.
  // They make the six bytes head waits for: a, b, 0x01 and three for Up.
  ASSERT_TRUE(s.waitForText("l29"));
  s.sendKeys("ab^A<Up>");
  EXPECT_EQ(s.waitForExit(), 0);
  EXPECT_EQ(s.scrollback().front(), "l0");
  EXPECT_NE(s.output().find("ab\x01\x1b[A"), std::string::npos);
}

TEST(KeyBytes, XtermSequences) {
  const std::pair<const char*, std::string> cases[] = {
      {"a^K^d", "a\x0b\x04"},
      {"<Up><C-Left>", "\x1b[A\x1b[1;5D"},
      {"<F1><S-F1>", "\x1bOP\x1b[1;2P"},
      {"<F5><A-F10>", "\x1b[15~\x1b[21;3~"},
      {"<Alt-2><Esc>",
       "\x1b"
       "2\x1b"},
      {"<Enter><BS><lt><^>", "\r\x7f<^"},
      {"<C-PgDn><x1A>", "\x1b[6;5~\x1a"},
  };
  for (const auto& [keys, bytes] : cases) EXPECT_EQ(terminalBytes(keys), bytes) << keys;
  // An unknown key name throws, so a misspelt one cannot pass as typed text.
  EXPECT_THROW(terminalBytes("<Break>"), std::invalid_argument);
}

}  // namespace
}  // namespace kavrin::testing
