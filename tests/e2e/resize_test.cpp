// The real program at any terminal size: the window takes the whole terminal
// at start and follows a resize at once (also in the exit dialogue), a
// terminal below the smallest size shows a notice until it is enlarged, and
// a burst of resizes costs one repaint.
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

// "L01" .. : the name of line i.
std::string lineName(int i) {
  return "L" + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

// The help line as a screen `cols` wide shows it: cut so that its last
// column stays blank.
std::string helpLineAt(int cols) {
  std::vector<size_t> starts;  // where each character of the UTF-8 text starts
  for (size_t i = 0; i < kHelpLine.size(); ++i)
    if ((static_cast<unsigned char>(kHelpLine[i]) & 0xC0) != 0x80) starts.push_back(i);
  if (static_cast<int>(starts.size()) < cols) return kHelpLine;
  return kHelpLine.substr(0, starts[static_cast<size_t>(cols - 1)]);
}

class ResizeTest : public ::testing::Test {
 protected:
  // The editor on `lines` lines "L01".. at cols x rows.
  PtySession& start(int cols = 80, int rows = 25, int lines = 60) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += lineName(i) + "\r\n";
    dir.write("notes.txt", text);
    session.emplace(PtyOptions{.program = KAVRIN_BINARY,
                               .args = {"notes.txt"},
                               .cwd = dir.path(),
                               .cols = cols,
                               .rows = rows});
    EXPECT_TRUE(session->waitUntil([&] { return editorShown(); })) << session->dump();
    return *session;
  }
  // The whole terminal is the editor's: the status row, the text from
  // `line1` (the first line as edited) on every row down to the help line on
  // the last row, cut at the width.
  bool editorShown(const std::string& line1 = "L01") const {
    const PtySession& s = *session;
    if (s.row(1).find("Line") == std::string::npos) return false;
    for (int r = 2; r < s.rows(); ++r)
      if (s.row(r) != (r == 2 ? line1 : lineName(r - 1))) return false;
    return s.row(s.rows()) == helpLineAt(s.cols());
  }

  TempDir dir;
  std::optional<PtySession> session;
};

TEST_F(ResizeTest, At120x40TheWindowTakesEveryRowAndAWideLineShowsWhole) {
  std::string text;
  for (int i = 1; i <= 60; ++i) text += (i == 3 ? std::string(110, 'w') : lineName(i)) + "\r\n";
  dir.write("notes.txt", text);
  PtySession s({.program = KAVRIN_BINARY,
                .args = {"notes.txt"},
                .cwd = dir.path(),
                .cols = 120,
                .rows = 40});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(40) == kHelpLine; })) << s.dump();
  EXPECT_EQ(s.row(39), "L38") << s.dump();
  EXPECT_EQ(s.row(4), std::string(110, 'w')) << "whole, no scrolling: " << s.dump();
  EXPECT_EQ(s.row(1).substr(0, 22), "      Line 1    Col 1 ");
  // The cursor's lowest row is the one above the last text row: one line
  // down from there scrolls the whole window by a line.
  s.sendKeys("<C-End><Down>");
  EXPECT_TRUE(s.waitUntil([&] {
    return s.cursorRow() == 38 && s.row(38) == "L38" && s.row(39) == "L39" && s.row(2) == "L02";
  })) << s.dump();
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

TEST_F(ResizeTest, At40x6AFileIsEditedSavedAndLeft) {
  PtySession& s = start(40, 6, 8);
  EXPECT_EQ(s.row(6), helpLineAt(40));
  EXPECT_EQ(s.row(5), "L04") << "four text rows: " << s.dump();
  s.sendKeys("<Down><Down><Down><Down><Down>new ");
  EXPECT_TRUE(s.waitUntil([&] {
    return s.row(2) == "L04" && s.row(4) == "new L06" && s.row(5) == "L07" &&
           s.row(1).find("Line 6") != std::string::npos;
  })) << "the view scrolled as the cursor went down: "
      << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt.substr(0, kSavePrompt.size() - 1))) << s.dump();
  s.sendKeys("yn");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "L01\r\nL02\r\nL03\r\nL04\r\nL05\r\nnew L06\r\nL07\r\nL08\r\n");
}

TEST_F(ResizeTest, AResizeInTheMiddleOfTypingLosesNoKeyAndRedrawsAtTheNewSize) {
  PtySession& s = start(80, 25);
  // Keys and the resize come together: the keys typed before and after it
  // are all in the program's input when it sees the resize.
  s.sendKeys("abc<Enter>def<Down>");
  s.resize(132, 43);
  s.sendKeys("ghi<Enter>jkl");
  ASSERT_TRUE(s.waitUntil([&] {
    return s.row(2) == "abc" && s.row(3) == "defL01" && s.row(4) == "L02ghi" && s.row(5) == "jkl" &&
           s.row(42) == "L39" && s.row(43) == kHelpLine;
  })) << s.dump();
  EXPECT_NE(s.row(1).find("Line 4    Col 4"), std::string::npos) << s.dump();
  EXPECT_EQ(s.cursorRow(), 5);
  EXPECT_EQ(s.cursorCol(), 4);
  s.sendKeys("^K^Dyn");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt").substr(0, 31), "abc\r\ndefL01\r\nL02ghi\r\njkl\r\nL03\r\n");
}

TEST_F(ResizeTest, AResizeDuringTheExitDialogueAsksAgainAndTheAnswerWorks) {
  PtySession& s = start(80, 25);
  s.sendKeys("X^K^D");
  const std::string question = kSavePrompt.substr(0, kSavePrompt.size() - 1);
  ASSERT_TRUE(s.waitForText(question)) << s.dump();
  s.resize(40, 12);
  // The question again, whole, laid out on the new width.
  ASSERT_TRUE(s.waitUntil([&] {
    return s.flowText().find(question) != std::string::npos &&
           s.row(s.cursorRow()).ends_with("Y/N ->");
  })) << s.dump();
  s.sendKeys("y");
  ASSERT_TRUE(s.waitForText("Create .BAK (backup file) of original")) << s.dump();
  s.sendKeys("n");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt").substr(0, 9), "XL01\r\nL02");
}

// Without an alternate screen (the Linux console) the dialogue runs on the
// screen's last rows: they follow the resize, the question kept on the
// screen and asked again at the new width.
TEST_F(ResizeTest, WithoutAnAlternateScreenTheScreenAndTheDialogueFollowToo) {
  dir.write("notes.txt", "one\r\n");
  PtySession s({.program = KAVRIN_BINARY,
                .args = {"notes.txt"},
                .cwd = dir.path(),
                .term = "linux",
                .cols = 100,
                .rows = 30});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(30) == kHelpLine && s.row(2) == "one"; })) << s.dump();
  s.sendKeys("X^K^D");
  const std::string question = kSavePrompt.substr(0, kSavePrompt.size() - 1);
  ASSERT_TRUE(s.waitUntil([&] { return s.row(30) == question; })) << s.dump();
  s.resize(50, 12);
  ASSERT_TRUE(s.waitUntil([&] {
    return s.row(11) == question.substr(0, 50) && s.row(12) == question.substr(50);
  })) << s.dump();
  s.sendKeys("n");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "one\r\n");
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
  const std::string notice = "kavrin needs a terminal of at least 40x6; this one is " +
                             std::to_string(c.cols) + "x" + std::to_string(c.rows);
  ASSERT_TRUE(s.waitForText(notice)) << s.dump();
  for (int r = 1; r <= s.rows(); ++r)
    EXPECT_EQ(s.row(r).find("L0"), std::string::npos) << "no part of the editor: " << s.dump();
  // Keys still reach the editor meanwhile.
  s.sendKeys("Y");
  s.resize(90, 30);
  EXPECT_TRUE(s.waitUntil([&] { return editorShown("YL01"); })) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(, TooSmall,
                         ::testing::Values(SmallCase{"OneColumnShort", 39, 25},
                                           SmallCase{"OneRowShort", 80, 5},
                                           SmallCase{"Tiny", 30, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResizeTest, SeveralResizesInARowCostOneRepaint) {
  PtySession& s = start();
  // While the program is stopped its resizes pile up, as in a window being
  // dragged faster than the program draws.
  kill(s.pid(), SIGSTOP);
  const size_t mark = s.output().size();
  s.resize(90, 30);
  s.resize(120, 40);
  s.resize(30, 5);
  s.resize(100, 26);
  kill(s.pid(), SIGCONT);
  ASSERT_TRUE(s.waitUntil([&] { return editorShown(); })) << s.dump();
  // A key's echo shows that everything before it has come.
  s.sendKeys("Z");
  ASSERT_TRUE(s.waitUntil([&] { return editorShown("ZL01"); })) << s.dump();
  const std::string since = s.output().substr(mark);
  EXPECT_EQ(count(since, "\x1b[2J"), 1u) << "one clear and repaint";
  EXPECT_EQ(count(since, "kavrin needs"), 0u) << "the 30x5 in between was never drawn";
}

}  // namespace
}  // namespace kavrin::testing
