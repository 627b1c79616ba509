// The shell's own screen: the editor draws on the terminal's alternate screen
// where it has one, and however it ends, the shell's earlier output is still
// there, followed by the lines of the outcome. Without an alternate screen
// the editor draws on the terminal's own screen as before.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

const std::string kBefore = "printed before kavrin started";
const std::string kHyphens(54, '-');
const std::string kSignOff = "KAVRIN: kavrin text editor, signing off.";

class ShellScreen : public ::testing::Test {
 protected:
  // Runs the editor from a shell that first prints a line, as a user's
  // earlier command would have.
  PtySession& start(const std::vector<std::string>& args, PtyOptions o = {}) {
    std::string command = "printf '%s\\n' '" + kBefore + "'; exec " + KAVRIN_BINARY;
    for (const std::string& a : args) command += " '" + a + "'";
    o.program = "/bin/sh";
    o.args = {"-c", command};
    o.cwd = dir.path();
    session.emplace(std::move(o));
    return *session;
  }
  bool waitForEditor() { return waitForEditorScreen(*session); }
  // The rows from the top through the last one written.
  std::vector<std::string> rows() const {
    std::vector<std::string> out = session->rowsText();
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

  TempDir dir;
  std::optional<PtySession> session;
};

TEST_F(ShellScreen, AfterQuittingTheShellsLinesAndTheOutcome) {
  dir.write("notes.txt", "one\r\n");
  PtySession& s = start({"notes.txt"});
  ASSERT_TRUE(waitForEditor()) << s.dump();
  EXPECT_NE(s.row(2), kBefore) << "the editor has a screen of its own";
  s.sendKeys("x^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.send("y");
  ASSERT_TRUE(s.waitForText("Y/N -> ")) << s.dump();
  s.send("n");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  const std::vector<std::string> expected = {kBefore,
                                             kHyphens,
                                             "Note: File was modified.",
                                             kSavePrompt + "Y",
                                             "Create .BAK (backup file) of original file? Y/N -> N",
                                             "File form: CR LF line ends, UTF-8",
                                             "Edited file saved to \"notes.txt\"",
                                             kSignOff};
  EXPECT_EQ(rows(), expected) << s.dump();
  EXPECT_EQ(s.cursorRow(), static_cast<int>(expected.size()) + 1);
  EXPECT_EQ(s.cursorCol(), 1);
  EXPECT_EQ(dir.read("notes.txt"), "xone\r\n");
}

TEST_F(ShellScreen, AFatalMessageStandsOnALineOfItsOwn) {
  dir.write("big.txt", std::string(70000, 'x'));
  PtySession& s = start({"big.txt"});
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 2u) << s.dump();
  EXPECT_EQ(r[0], kBefore);
  EXPECT_EQ(r[1].rfind("Unable to read big.txt", 0), 0u) << s.dump();
}

TEST_F(ShellScreen, AnEndingSignalLeavesTheRescueLineBelowTheShellsLines) {
  dir.write("notes.txt", "one\r\n");
  PtySession& s = start({"notes.txt"});
  ASSERT_TRUE(waitForEditor()) << s.dump();
  s.sendKeys("x");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2) == "xone"; })) << s.dump();
  kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.dump();
  const std::vector<std::string> r = rows();
  ASSERT_GE(r.size(), 2u) << s.dump();
  EXPECT_EQ(r[0], kBefore);
  EXPECT_EQ(r[1].rfind("kavrin: ended by SIGTERM; the unsaved text is in ", 0), 0u) << s.dump();
  EXPECT_EQ(dir.read("notes.txt.save"), "xone\r\n");
}

TEST_F(ShellScreen, AStopShowsTheShellsScreenAndFgTheEditorsAgain) {
  dir.write("notes.txt", "one\r\n");
  PtySession& s = start({"notes.txt"}, {.jobControl = true});
  ASSERT_TRUE(waitForEditor()) << s.dump();
  ASSERT_TRUE(s.suspend()) << s.dump();
  // The job shell clears its screen and says "[stopped]": on the shell's
  // screen, not the editor's.
  EXPECT_EQ(s.row(1), "[stopped]") << s.dump();
  s.resume();
  ASSERT_TRUE(waitForEditor()) << s.dump();
  EXPECT_EQ(s.row(2), "one");
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  const std::vector<std::string> r = rows();
  ASSERT_GE(r.size(), 3u) << s.dump();
  EXPECT_EQ(r[0], "[stopped]") << "the shell's screen, as it left it: " << s.dump();
  EXPECT_EQ(r[1], kHyphens);
}

TEST_F(ShellScreen, WithoutAnAlternateScreenTheEditorDrawsOverTheShellsAsBefore) {
  dir.write("notes.txt", "one\r\n");
  PtySession& s = start({"notes.txt"}, {.term = "linux"});
  ASSERT_TRUE(waitForEditor()) << s.dump();
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  // The dialogue ran on the PC screen's bottom rows, scrolling it.
  EXPECT_EQ(s.flowText().find(kBefore), std::string::npos) << s.dump();
  EXPECT_TRUE(s.waitForText("No Changes to \"notes.txt\"")) << s.dump();
  EXPECT_TRUE(s.waitForText(kSignOff)) << s.dump();
}

}  // namespace
}  // namespace kavrin::testing
