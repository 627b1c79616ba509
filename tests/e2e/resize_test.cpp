// The real program when its terminal changes size: the screen drawn again in
// full, the 24 rows nearest the cursor on a 24-row terminal, a notice on one
// too small, and one repaint for a burst of resizes.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

size_t count(const std::string& s, std::string_view part) {
  size_t n = 0;
  for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

class ResizeTest : public ::testing::Test {
 protected:
  // The editor on 30 lines "L01".."L30".
  PtySession& start() {
    std::string text;
    for (int i = 1; i <= 30; ++i)
      text += "L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
    dir.write("notes.txt", text);
    session.emplace(PtyOptions{.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path()});
    EXPECT_TRUE(session->waitUntil([&] { return editorShown(1); })) << session->dump();
    return *session;
  }
  // The editor's rows from PC row `first` on, at the top of the terminal:
  // the status row, then the text from L01, then the help line; every other
  // cell blank.
  bool editorShown(int first, const std::string& line1 = "L01") const {
    const PtySession& s = *session;
    for (int r = 1; r <= s.rows(); ++r) {
      const int pc = r + first - 1;
      std::string want;
      if (pc == 1) {
        if (s.row(r).find("Line") == std::string::npos) return false;
        continue;
      }
      if (pc == 2) want = line1;
      if (pc >= 3 && pc <= 24)
        want = "L" + std::string(pc - 1 < 10 ? "0" : "") + std::to_string(pc - 1);
      if (pc == 25) want = kHelpLine;
      if (s.row(r) != want) return false;
    }
    return true;
  }

  TempDir dir;
  std::optional<PtySession> session;
};

TEST_F(ResizeTest, ALargerTerminalGetsTheScreenAtItsTop) {
  PtySession& s = start();
  s.resize(100, 30);
  EXPECT_TRUE(s.waitUntil([&] { return editorShown(1); })) << s.dump();
  s.sendKeys("X");
  EXPECT_TRUE(s.waitUntil([&] { return editorShown(1, "XL01"); })) << s.dump();
  EXPECT_EQ(s.cursorRow(), 2);
  EXPECT_EQ(s.cursorCol(), 2);
}

TEST_F(ResizeTest, TwentyFourRowsHideTheHelpLineWhileEditingAndShowTheDialogue) {
  PtySession& s = start();
  s.resize(80, 24);
  EXPECT_TRUE(s.waitUntil([&] { return editorShown(1); }))
      << "status and 23 text rows: " << s.dump();
  s.sendKeys("X^K^D");
  // The dialogue's lines go to the terminal's own screen, from its top.
  ASSERT_TRUE(s.waitUntil([&] {
    return s.row(3) == kSavePrompt.substr(0, kSavePrompt.size() - 1);
  })) << s.dump();
  EXPECT_EQ(s.row(2), "Note: File was modified.");
  s.sendKeys("n");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_TRUE(s.waitForText("KAVRIN: kavrin text editor, signing off.")) << s.dump();
}

struct SmallCase {
  const char* name;
  int cols, rows;
};

void PrintTo(const SmallCase& c, std::ostream* os) {
  *os << c.name;
}

class TooSmall : public ResizeTest, public ::testing::WithParamInterface<SmallCase> {};

TEST_P(TooSmall, ShowsANoticeAndComesBackWhenEnlarged) {
  const SmallCase& c = GetParam();
  PtySession& s = start();
  s.resize(c.cols, c.rows);
  const std::string notice = "kavrin needs a terminal of at least 80x24; this one is " +
                             std::to_string(c.cols) + "x" + std::to_string(c.rows);
  ASSERT_TRUE(s.waitForText(notice)) << s.dump();
  for (int r = 1; r <= s.rows(); ++r)
    EXPECT_EQ(s.row(r).find("L0"), std::string::npos) << "no part of the editor: " << s.dump();
  // Keys still reach the editor meanwhile.
  s.sendKeys("Y");
  s.resize(80, 25);
  EXPECT_TRUE(s.waitUntil([&] { return editorShown(1, "YL01"); })) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(, TooSmall,
                         ::testing::Values(SmallCase{"OneColumnShort", 79, 25},
                                           SmallCase{"TwoRowsShort", 80, 23},
                                           SmallCase{"Tiny", 30, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResizeTest, SeveralResizesInARowCostOneRepaint) {
  PtySession& s = start();
  // While the program is stopped its resizes pile up, as in a window being
  // dragged faster than the program draws.
  kill(s.pid(), SIGSTOP);
  const size_t mark = s.output().size();
  s.resize(90, 30);
  s.resize(120, 40);
  s.resize(60, 20);
  s.resize(100, 26);
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.waitUntil([&] { return editorShown(1); })) << s.dump();
  // A key's echo shows that everything before it has come.
  s.sendKeys("Z");
  ASSERT_TRUE(s.waitUntil([&] { return editorShown(1, "ZL01"); })) << s.dump();
  const std::string since = s.output().substr(mark);
  EXPECT_EQ(count(since, "\x1b[2J"), 1u) << "one clear and repaint";
  EXPECT_EQ(count(since, "kavrin needs"), 0u) << "the 60x20 in between was never drawn";
}

}  // namespace
}  // namespace kavrin::testing
