// Linux text files on the real program: LF lines show as lines, UTF-8 is
// typed and saved as UTF-8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

// Starts the editor on a pseudo-terminal over a file with known bytes, then checks what the screen
// shows and what is left on disk. startOn serves the ordinary files, while the FIFO test builds
// its own session because it has no bytes to write first. Where the editor opens, a test waits for
// the expected screen text before it sends the next keys. Where the file is refused, the test
// checks exit code 1 and the printed reason.
const std::string kSavePrompt =
    "Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ";

// The file is written before the session is built, because the program opens it at start, by a
// name relative to cwd. Callers declare dir before the session, so dir is destroyed after it.
PtySession startOn(TempDir& dir, const std::string& bytes) {
  dir.write("notes.txt", bytes);
  return PtySession({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path()});
}

TEST(FileForms, AnLfFileShowsItsLinesAsLinesAndSaysItsForm) {
  TempDir dir;
  PtySession s = startOn(dir, "one\ntwo\nthree\n");
  ASSERT_TRUE(s.waitForText("LF line ends and UTF-8 kept")) << s.dump();
  // Row 1 holds the notice or the status, so the text begins at row 2.
  EXPECT_EQ(s.row(2), "one");
  EXPECT_EQ(s.row(3), "two");
  EXPECT_EQ(s.row(4), "three");
  // The first key brings the status row back.
  s.sendKeys("<Down>");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 2") != std::string::npos; }))
      << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText("No Changes to")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "one\ntwo\nthree\n");
}

TEST(FileForms, TypedAccentIsSavedAsUtf8AndTheFormIsNamed) {
  TempDir dir;
  PtySession s = startOn(dir, "caf\xC3\xA9\nend\n");
  ASSERT_TRUE(s.waitForText("caf\xC3\xA9")) << s.dump();
  s.sendKeys("<End>");
  s.send("\xC3\xA9");
  ASSERT_TRUE(s.waitForText("caf\xC3\xA9\xC3\xA9")) << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  // The y saves, and the n turns down the .BAK question that follows.
  s.sendKeys("yn");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_NE(s.flowText().find("File form: LF line ends, UTF-8"), std::string::npos) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "caf\xC3\xA9\xC3\xA9\nend\n");
}

TEST(FileForms, AFileThatIsTooLargeAsEditedIsRefusedWithTheReason) {
  TempDir dir;
  std::string lines;
  // A line takes 63 + 1 = 64 bytes on disk, so the file's 64,000 bytes are under the limit. With
  // CR LF a line takes 65, and 1000 lines make the 65,000 that exceed 64,380.
  for (int i = 0; i < 1000; ++i) lines += std::string(63, 'x') + "\n";
  PtySession s = startOn(dir, lines);
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  EXPECT_NE(s.flowText().find("Unable to read notes.txt (65,000 bytes as edited; the limit is "
                              "64,380)"),
            std::string::npos)
      << s.dump();
}

// Neither the edited file nor a block file is read unless it is a regular
// file: a FIFO without a writer, or the terminal itself, would wait forever.
TEST(FileForms, AFifoIsRefusedAsTheFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  PtySession s({.program = KAVRIN_BINARY, .args = {"pipe"}, .cwd = dir.path()});
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  EXPECT_NE(s.flowText().find("Unable to read pipe (not a regular file)"), std::string::npos)
      << s.dump();
}

TEST(FileForms, ReadingTheTerminalAsABlockIsRefused) {
  TempDir dir;
  PtySession s = startOn(dir, "text\r\n");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 1") != std::string::npos; }))
      << s.dump();
  s.sendKeys("^K^R/dev/stdin<Enter>");
  ASSERT_TRUE(s.waitForText("Error reading file /DEV/STDIN. Press <ESC>")) << s.dump();
  // Esc dismisses the error, and "No Changes to" then shows that the refused read put nothing into
  // the text.
  s.sendKeys("<Esc>^K^D");
  ASSERT_TRUE(s.waitForText("No Changes to")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

}  // namespace
}  // namespace kavrin::testing
