/*
 * Checks how terminal abilities are worked out at two levels. The first test feeds hand-made facts
 * to chooseColourDepth, so it needs no terminal database. The others call probeTerminal with real
 * terminal names, and so depend on the installed terminfo entries and on the environment variables
 * COLORTERM and NO_COLOR.
 */
#include "platform/terminal_caps.h"

#include <gtest/gtest.h>

namespace kavrin::platform {
namespace {

TEST(TerminalCaps, ColourDepthFromTerminfoAndEnvironment) {
  // Each row is the terminfo colour count, the direct colour flag, COLORTERM and whether NO_COLOR
  // is set. A count of 256 alone still gives kSixteen; kDirect needs the flag or a COLORTERM of
  // "truecolor" or "24bit", and another value such as "yes" changes nothing.
  struct {
    ColourFacts facts;
    ColourDepth depth;
  } cases[] = {
      {{256, false, "", false}, ColourDepth::kSixteen},
      {{8, false, "", false}, ColourDepth::kEight},
      {{-1, false, "", false}, ColourDepth::kNone},
      {{2, false, "", false}, ColourDepth::kNone},
      {{256, false, "", true}, ColourDepth::kNone},  // NO_COLOR wins
      {{256, true, "", true}, ColourDepth::kNone},
      {{256, true, "", false}, ColourDepth::kDirect},  // RGB or Tc flag
      {{256, false, "truecolor", false}, ColourDepth::kDirect},
      {{8, false, "24bit", false}, ColourDepth::kDirect},
      {{-1, false, "truecolor", false}, ColourDepth::kNone},  // no colours at all
      {{16, false, "yes", false}, ColourDepth::kSixteen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.facts.colours << " " << c.facts.directFlag << " '"
                                    << c.facts.colorTerm << "' " << c.facts.noColor);
    EXPECT_EQ(chooseColourDepth(c.facts), c.depth);
  }
}

TEST(TerminalCaps, ProbesTerminfo) {
  // The shell that runs the tests may have set either variable, which would change the colour
  // depths expected below.
  unsetenv("COLORTERM");
  unsetenv("NO_COLOR");
  RenderCaps caps;
  std::string error;
  ASSERT_TRUE(probeTerminal("xterm-256color", caps, error)) << error;
  EXPECT_EQ(caps.colour, ColourDepth::kSixteen);
  EXPECT_TRUE(caps.backColourErase);
  EXPECT_TRUE(caps.scrollSequences);

  // The same caps object is reused, so a probe has to overwrite what the one before left:
  // backColourErase is true here and must be false again for "screen".
  ASSERT_TRUE(probeTerminal("tmux-256color", caps, error)) << error;
  EXPECT_TRUE(caps.backColourErase);
  ASSERT_TRUE(probeTerminal("screen", caps, error)) << error;
  EXPECT_FALSE(caps.backColourErase);

  ASSERT_TRUE(probeTerminal("linux", caps, error)) << error;
  EXPECT_EQ(caps.colour, ColourDepth::kEight);
  EXPECT_FALSE(caps.scrollSequences);  // the Linux console has no SU/SD

  ASSERT_TRUE(probeTerminal("vt100", caps, error)) << error;
  EXPECT_EQ(caps.colour, ColourDepth::kNone);

  setenv("NO_COLOR", "1", 1);
  ASSERT_TRUE(probeTerminal("xterm-256color", caps, error));
  EXPECT_EQ(caps.colour, ColourDepth::kNone);
  unsetenv("NO_COLOR");
}

TEST(TerminalCaps, AlternateScreenWhereTerminfoHasIt) {
  struct Case {
    const char* term;
    std::string on, off;  // "" where the terminal has no alternate screen
  };
  // On xterm the strings also save and restore the window title (22 and 23 with t) after the
  // switch of screens.
  const Case cases[] = {
      {"xterm-256color", "\x1b[?1049h\x1b[22;0;0t", "\x1b[?1049l\x1b[23;0;0t"},
      {"tmux-256color", "\x1b[?1049h", "\x1b[?1049l"},
      {"screen", "\x1b[?1049h", "\x1b[?1049l"},
      {"linux", "", ""},
      {"vt100", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    RenderCaps caps;
    std::string error;
    ASSERT_TRUE(probeTerminal(c.term, caps, error)) << error;
    EXPECT_EQ(caps.altScreenOn, c.on);
    EXPECT_EQ(caps.altScreenOff, c.off);
  }
}

TEST(TerminalCaps, UnknownOrMissingTerminalTypeIsAOneLineMessage) {
  RenderCaps caps;
  std::string error;
  EXPECT_FALSE(probeTerminal("no-such-terminal-type", caps, error));
  EXPECT_NE(error.find("no-such-terminal-type"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  // The error still holds the message of the failed probe above, which has no upper-case "TERM" in
  // it, so finding it shows that a new message was written.
  EXPECT_FALSE(probeTerminal(nullptr, caps, error));
  EXPECT_NE(error.find("TERM"), std::string::npos);
  EXPECT_FALSE(probeTerminal("", caps, error));
  EXPECT_FALSE(probeTerminal("dumb", caps, error));
  EXPECT_NE(error.find("cannot place the cursor"), std::string::npos) << error;
}

}  // namespace
}  // namespace kavrin::platform
