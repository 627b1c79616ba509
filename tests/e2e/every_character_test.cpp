// Characters the PC set lacks on the real program: each is shown, typed,
// pasted, crossed, deleted and found as one character, and saved as itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

const std::string kSavePrompt =
    "Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ";

PtySession startOn(TempDir& dir, const std::string* bytes) {
  if (bytes) dir.write("notes.txt", *bytes);
  return PtySession({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path()});
}

// The editor is ready for keys: the start notice is up.
bool started(PtySession& s) {
  return s.waitForText("UTF-8 kept");
}

void saveAndLeave(PtySession& s) {
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("yn");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

size_t bells(const PtySession& s) {
  return static_cast<size_t>(std::count(s.output().begin(), s.output().end(), '\a'));
}

// Wide characters and marks take one column each, as a stand-in.
TEST(EveryCharacter, AFileShowsItsCharacters) {
  TempDir dir;
  const std::string text =
      "a \xE2\x80\x94 \xC2\xA9 \xC5\x99 \xD0\xB6 end\n"
      "\xE6\x97\xA5|e\xCC\x81|\n";
  PtySession s = startOn(dir, &text);
  ASSERT_TRUE(s.waitForText("a \xE2\x80\x94 \xC2\xA9 \xC5\x99 \xD0\xB6 end")) << s.dump();
  EXPECT_EQ(s.row(3).substr(0, 5), "\xE2\xAC\x9A|e") << s.dump();
  EXPECT_NE(s.row(3).find("\xE2\x97\x8C"), std::string::npos) << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText("No Changes to")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), text);
}

TEST(EveryCharacter, TypedCharactersAreSavedAsThemselves) {
  TempDir dir;
  PtySession s = startOn(dir, nullptr);
  ASSERT_TRUE(s.waitForText("Line 1")) << s.dump();
  const std::string typed = "Fix \xE2\x80\x94 \xE2\x80\x9Cx\xE2\x80\x9D \xE6\x97\xA5\xE6\x9C\xAC";
  s.send(typed);
  ASSERT_TRUE(s.waitForText("Fix \xE2\x80\x94 \xE2\x80\x9Cx\xE2\x80\x9D")) << s.dump();
  saveAndLeave(s);
  EXPECT_EQ(dir.read("notes.txt"), typed);
}

TEST(EveryCharacter, APasteIsSavedAsItIs) {
  TempDir dir;
  const std::string before = "x\n";
  PtySession s = startOn(dir, &before);
  ASSERT_TRUE(started(s)) << s.dump();
  s.paste("return \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x94 1\n");
  saveAndLeave(s);
  EXPECT_EQ(dir.read("notes.txt"), "return \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x94 1\nx\n");
}

TEST(EveryCharacter, OneKeyCrossesACharacterAndDelRemovesItWhole) {
  TempDir dir;
  const std::string text =
      "a\xE2\x80\x94"
      "b\n";
  PtySession s = startOn(dir, &text);
  ASSERT_TRUE(started(s)) << s.dump();
  s.sendKeys("<Right><Right>");
  ASSERT_TRUE(s.waitUntil([&] { return s.cursorCol() == 3; })) << s.dump();
  s.sendKeys("<Left><Del>");
  ASSERT_TRUE(s.waitForText("ab")) << s.dump();
  saveAndLeave(s);
  EXPECT_EQ(dir.read("notes.txt"), "ab\n");
}

TEST(EveryCharacter, FindLandsAfterTheCharacter) {
  TempDir dir;
  const std::string text = "one two \xE2\x80\x94 three\n";
  PtySession s = startOn(dir, &text);
  ASSERT_TRUE(started(s)) << s.dump();
  s.sendKeys("^QF");
  ASSERT_TRUE(s.waitForText("Find:")) << s.dump();
  s.send("\xE2\x80\x94");
  ASSERT_TRUE(s.waitForText("Find: \xE2\x80\x94")) << s.dump();
  s.sendKeys("<Enter><Enter>");
  ASSERT_TRUE(s.waitUntil([&] { return s.cursorCol() == 10; })) << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText("No Changes to")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

// 127 characters outside the PC set fill the map of a file holding no PC
// character of the upper half: one more typed beeps and says why, one more
// pasted is counted; nothing else changes.
TEST(EveryCharacter, AFullMapBeepsAndSaysSo) {
  TempDir dir;
  std::string full;
  for (char32_t ch = 0x400; ch < 0x400 + 127; ++ch) {
    full.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    full.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
  const std::string text = full + "\n";
  PtySession s = startOn(dir, &text);
  ASSERT_TRUE(started(s)) << s.dump();
  s.sendKeys("<Down>");
  ASSERT_TRUE(s.waitForText("Line 2")) << s.dump();
  const size_t before = bells(s);
  s.send("\xE2\x80\x94");
  ASSERT_TRUE(s.waitForText("Character not entered: no free byte for more characters")) << s.dump();
  EXPECT_GT(bells(s), before);
  s.paste(
      "a\xE2\x80\x94"
      "b\xE6\x97\xA5");
  ASSERT_TRUE(s.waitForText("Pasted text: 2 characters left out, no free byte for more characters"))
      << s.dump();
  saveAndLeave(s);
  EXPECT_EQ(dir.read("notes.txt"), text + "ab");
}

TEST(EveryCharacter, AFileWithMoreCharactersThanTheMapHoldsIsKeptAsBytes) {
  TempDir dir;
  std::string text;
  for (char32_t ch = 0x400; ch < 0x480; ++ch) {
    if (ch == 0x440) text += "\n";
    text.push_back(static_cast<char>(0xC0 | (ch >> 6)));
    text.push_back(static_cast<char>(0x80 | (ch & 0x3F)));
  }
  PtySession s = startOn(dir, &text);
  ASSERT_TRUE(s.waitForText(
      "LF line ends kept. Kept as bytes: more than 127 characters the editor has no room for"))
      << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText("No Changes to")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

// The file's name shows as itself on the status row and in the exit
// dialogue, also its characters the PC set lacks.
TEST(EveryCharacter, TheNameShowsItsCharacters) {
  TempDir dir;
  const std::string name =
      "gr\xC3\xBC\xC3\x9F"
      "e\xE2\x80\x94x.txt";
  dir.write(name, "text\n");
  PtySession s({.program = KAVRIN_BINARY, .args = {name}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("UTF-8 kept")) << s.dump();
  s.sendKeys("<Down>");
  ASSERT_TRUE(
      s.waitForText("GR\xC3\xBC\xC3\x9F"
                    "E\xE2\x80\x94X.TXT"))
      << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText("No Changes to \"" + name + "\"")) << s.dump();
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

// --pc takes the bytes of a UTF-8 file as PC characters.
TEST(EveryCharacter, ThePcOptionTakesEveryByteAsAPcCharacter) {
  TempDir dir;
  dir.write("notes.txt", "caf\xC3\xA9\r\n");
  PtySession s({.program = KAVRIN_BINARY, .args = {"--pc", "notes.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitForText("caf\xE2\x94\x9C\xE2\x8C\x90")) << s.dump();
  s.sendKeys("<End>!");
  ASSERT_TRUE(s.waitForText("caf\xE2\x94\x9C\xE2\x8C\x90!")) << s.dump();
  saveAndLeave(s);
  EXPECT_EQ(dir.read("notes.txt"), "caf\xC3\xA9!\r\n\x1A");
}

}  // namespace
}  // namespace kavrin::testing
