// A copy of the program whose key tables kavrin-keys rewrote: the new keys
// work, the old ones no longer do, and pasting does not depend on keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

const std::string kBackupPrompt = "Create .BAK (backup file) of original file? Y/N -> ";

// Runs a shell command in the directory; true when it succeeded.
bool shell(const TempDir& dir, const std::string& cmd) {
  return std::system(("cd '" + dir.path().string() + "' && " + cmd).c_str()) == 0;
}

TEST(ReboundKeys, FindOnF2AndQuitOnF10ThroughTheWholeSession) {
  TempDir dir;
  ASSERT_TRUE(shell(dir, "'" KAVRIN_KEYS_BINARY "' export '" KAVRIN_BINARY "' > my.keys"));
  ASSERT_TRUE(shell(dir,
                    "sed -i -e 's/^Find  *- *^Q^F$/Find - F2/' -e 's/^Quit  *- *^K^D$/Quit - F10/' "
                    "my.keys"));
  ASSERT_TRUE(shell(dir, "'" KAVRIN_KEYS_BINARY "' import my.keys '" KAVRIN_BINARY
                         "' -o kavrin-rebound > changes.txt"));
  EXPECT_EQ(dir.read("changes.txt"),
            "Quit (secondary): ^K^D -> F10\n"
            "Find (secondary): ^Q^F -> F2\n"
            "kavrin-rebound: written\n");
  dir.write("notes.txt", "alpha\r\nbeta\r\ngamma\r\n");

  PtySession s({.program = dir / "kavrin-rebound", .args = {"notes.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2).find("alpha") != std::string::npos; })) << s.dump();
  // The help line names the keys that now quit and find.
  EXPECT_EQ(s.row(25),
            "KAVRIN: \u2191\u2193\u2192\u2190 PgUp/Dn  F10=Quit/Save, F2=Find ^QA=Find/Replace "
            "(like Tobrinax)");
  // So does the help screen, and it goes back as it came.
  s.sendKeys("<F1>");
  ASSERT_TRUE(s.waitUntil([&] {
    return s.row(4).rfind("Quit" + std::string(28, ' ') + "F10 ", 0) == 0;
  })) << s.dump();
  s.sendKeys("<Esc>");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2) == "alpha"; })) << s.dump();
  // ^Q^F is no key now: the X that follows is typed into the text, not into
  // a prompt.
  s.sendKeys("^Q^FX");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(2).find("Xalpha") != std::string::npos; }))
      << s.dump();
  EXPECT_EQ(s.row(1).find("Find"), std::string::npos) << s.dump();
  // F2 finds.
  s.sendKeys("<F2>");
  ASSERT_TRUE(s.waitForText("Find: ")) << s.dump();
  s.sendKeys("gamma<Enter><Enter>!");
  ASSERT_TRUE(s.waitUntil([&] { return s.row(4).find("gamma!") != std::string::npos; }))
      << s.dump();
  // A paste still enters its text as it is.
  s.paste("p1\n\tp2");
  // ^K^D is no key now; F10 leaves through the exit dialogue.
  s.sendKeys("^K^D");
  s.sendKeys("<F10>");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("y");
  ASSERT_TRUE(s.waitForText(kBackupPrompt)) << s.dump();
  s.sendKeys("n");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "Xalpha\r\nbeta\r\ngamma!p1\r\n\tp2\r\n");
}

// The key chart of the man page is what the program prints.
TEST(ReboundKeys, TheManPagesKeyTableIsTheProgramsChart) {
  TempDir dir;
  ASSERT_TRUE(shell(dir, "'" KAVRIN_BINARY "' --keys > chart.txt"));
  // The lines between the marks that are not roff requests.
  ASSERT_TRUE(shell(dir, "sed -n '/BEGIN KEY TABLE/,/END KEY TABLE/p' '" KAVRIN_SOURCE_DIR
                         "/man/kavrin.1' | grep -v '^\\.' > man.txt"));
  const std::string chart = dir.read("chart.txt");
  const std::string commands = chart.substr(0, chart.find("\n\n") + 1);
  EXPECT_EQ(dir.read("man.txt"), commands);
}

}  // namespace
}  // namespace kavrin::testing
