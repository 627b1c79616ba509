// The whole program saving a file that others share: it stays their file
// (owner, group, mode, inode) when a group member saves it, and a file that
// another program changed meanwhile is not written over without asking.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "frontend/exit_dialogue.h"
#include "support/other_user.h"
#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

namespace fs = std::filesystem;

// The saver, a member of the group that shares the file, and the file's owner.
constexpr uid_t kSaver = 1001, kOwner = 1003;
constexpr gid_t kSaverGroup = 1001, kSharedGroup = 1002;

struct SharedCase {
  const char* name;
  mode_t dirMode;          // the directory: root's, in the shared group
  const char* backupNote;  // the note after the .BAK question answered Y
};

void PrintTo(const SharedCase& c, std::ostream* os) {
  *os << c.name;
}

class SharedFile : public ::testing::TestWithParam<SharedCase> {};

// The saver cannot give a new file the owner's name, so the file is written
// in place; before that the old bytes are kept in a .BAK where the directory
// takes one, else in a temporary copy elsewhere.
TEST_P(SharedFile, AGroupMemberSavesItAndItStaysTheOwners) {
  const SharedCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of other users";
  TempDir top;
  ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
  const fs::path dir = top.path() / "shared";
  fs::create_directory(dir);
  ASSERT_EQ(::chown(dir.c_str(), 0, kSharedGroup), 0);
  ASSERT_EQ(::chmod(dir.c_str(), c.dirMode), 0);
  const fs::path file = dir / "notes.txt";
  top.write("shared/notes.txt", "old\r\n");
  ASSERT_EQ(::chown(file.c_str(), kOwner, kSharedGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0660), 0);
  struct stat was;
  ASSERT_EQ(::stat(file.c_str(), &was), 0);

  PtySession s(
      {.program = "/usr/bin/setpriv",
       .args = {"--reuid=" + std::to_string(kSaver), "--regid=" + std::to_string(kSaverGroup),
                "--groups=" + std::to_string(kSharedGroup), KAVRIN_BINARY, "notes.txt"},
       .cwd = dir.string()});
  if (!s.waitForText(kHelpLine)) {
    if (s.exited()) GTEST_SKIP() << "setpriv cannot run the editor as another user here";
    FAIL() << s.dump();
  }
  s.sendKeys("new^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("yy");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_NE(s.flowText().find(c.backupNote), std::string::npos) << s.dump();

  EXPECT_EQ(top.read("shared/notes.txt"), "newold\r\n");
  struct stat now;
  ASSERT_EQ(::stat(file.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_uid, kOwner);
  EXPECT_EQ(now.st_gid, kSharedGroup);
  EXPECT_EQ(now.st_mode & 07777, 0660u);
  struct stat bak;
  if (::stat((dir / "notes.BAK").c_str(), &bak) == 0) {
    EXPECT_EQ(top.read("shared/notes.BAK"), "old\r\n");
    EXPECT_EQ(bak.st_gid, kSharedGroup) << "the group may still read the old version";
    EXPECT_EQ(bak.st_mode & 07777, 0660u);
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".kavrin-"), std::string::npos) << e.path();
}

const SharedCase kSharedCases[] = {
    {"GroupMayChangeTheDirectory", 0770,
     "Note: .BAK file created.  You may want to delete the .BAK file"},
    {"DirectoryTakesNoNewFile", 0755,
     "Note: no .BAK file was made: notes.BAK cannot be made (Permission denied)"},
};

INSTANTIATE_TEST_SUITE_P(, SharedFile, ::testing::ValuesIn(kSharedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program writes the file while it is being edited: the dialogue
// says so and asks again. N writes nothing and keeps the text in a rescue
// file; Y writes over the other program's version.
TEST(ChangedOnDisk, TheDialogueAsksOnceMoreBeforeWritingOverIt) {
  for (char answer : {'n', 'y'}) {
    SCOPED_TRACE(std::string("answer ") + answer);
    TempDir dir;
    dir.write("notes.txt", "old\r\n");
    PtySession s({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path().string()});
    ASSERT_TRUE(s.waitForText(kHelpLine)) << s.dump();
    s.sendKeys("new");
    ASSERT_TRUE(s.waitForText("newold")) << s.dump();
    dir.write("notes.txt", "theirs\r\n");
    s.sendKeys("^K^D");
    ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
    s.sendKeys("y");
    ASSERT_TRUE(s.waitForText(std::string(frontend::kOverwritePrompt))) << s.dump();
    EXPECT_NE(s.flowText().find(frontend::kChangedOnDiskNote), std::string::npos) << s.dump();
    s.sendKeys(std::string(1, answer));
    if (answer == 'n') {
      EXPECT_EQ(s.waitForExit(), 0) << s.dump();
      EXPECT_EQ(dir.read("notes.txt"), "theirs\r\n");
      EXPECT_EQ(dir.read("notes.txt.save"), "newold\r\n") << "the bytes a save would write";
      EXPECT_TRUE(s.waitForText("The edited text is in " + (dir / "notes.txt.save"))) << s.dump();
    } else {
      ASSERT_TRUE(s.waitForText("Create .BAK")) << s.dump();
      s.sendKeys("y");
      EXPECT_EQ(s.waitForExit(), 0) << s.dump();
      EXPECT_EQ(dir.read("notes.txt"), "newold\r\n");
      EXPECT_EQ(dir.read("notes.BAK"), "theirs\r\n");
    }
  }
}

// A new file started in a sticky directory such as /tmp; another user plants a
// link under its name, leading to a file of the editing user. The dialogue
// asks before anything is written, and a Y does not write through the link
// the kernel refuses: the save fails, the text goes to a rescue file, and
// the user's file and its directory are as they were.
TEST(ChangedOnDisk, ALinkAnotherUserPlantedIsAskedAboutAndNotFollowed) {
  ProtectedSymlinks rule;
  if (!rule.on()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  TempDir dir;
  fs::permissions(dir.path(), fs::perms(01777));
  fs::create_directory(dir / "mine");
  dir.write("mine/victim.txt", "mine\n");
  PtySession s({.program = KAVRIN_BINARY, .args = {"new.txt"}, .cwd = dir.path().string()});
  ASSERT_TRUE(s.waitForText(kHelpLine)) << s.dump();
  s.sendKeys("text");
  ASSERT_TRUE(s.waitForText("text")) << s.dump();
  if (!linkAsUser(kOtherUser, dir / "mine/victim.txt", dir / "new.txt"))
    GTEST_SKIP() << "cannot act as another user here";
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("y");
  ASSERT_TRUE(s.waitForText(std::string(frontend::kOverwritePrompt))) << s.dump();
  s.sendKeys("y");
  ASSERT_TRUE(s.waitForText("Create .BAK")) << s.dump();
  s.sendKeys("y");
  EXPECT_EQ(s.waitForExit(), 1) << s.dump();
  EXPECT_TRUE(s.waitForText("Error saving file.")) << s.dump();
  EXPECT_EQ(dir.read("mine/victim.txt"), "mine\n");
  EXPECT_FALSE(fs::exists(dir / "mine/victim.BAK"));
  EXPECT_EQ(dir.read("new.txt.save"), "text");
}

}  // namespace
}  // namespace kavrin::testing
