// Saving: the bytes written, the backup rule, and that no failure loses the
// previous file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/base/workspace.h"
#include "faulty_files.h"
#include "instance/editor_instance.h"
#include "support/editor_fixture.h"
#include "support/other_user.h"
#include "support/temp_dir.h"

namespace kavrin::instance {
namespace {

namespace fs = std::filesystem;
using kavrin::testing::EditorFixture;
using kavrin::testing::FaultyFiles;

// The same one-element array as in the load tests, passed to Init by open().
const uint8_t kNoKeys[1] = {0};

// The constructor body runs after the members are built and the destructor body before they are
// destroyed. TMPDIR therefore names the copies directory only while that directory exists, and is
// put back before it is removed.
class SaveTest : public ::testing::Test {
 protected:
  // Temporary copies of an old file that its own directory cannot take go
  // to a directory of the test's, where a left-over copy is seen.
  SaveTest() {
    const char* tmp = std::getenv("TMPDIR");
    // The value is copied before setenv runs, because the pointer from getenv may not survive a
    // change of the environment.
    if (tmp) oldTmpdir = tmp;
    ::setenv("TMPDIR", copies.path().c_str(), 1);
  }
  ~SaveTest() override {
    // An unset TMPDIR is kept apart from an empty one: with no old value the variable is removed
    // again, not set to "".
    if (oldTmpdir)
      ::setenv("TMPDIR", oldTmpdir->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  // Init, then Load of `path` (relative names are taken in the test's
  // directory), then Reset.
  uint16_t open(const std::string& path) {
    // A non-fatal check, because googletest's ASSERT macros need a function that returns void and
    // this one returns Load's result.
    EXPECT_EQ(fx.ed.Init(fx.console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, "", kNoKeys, nullptr),
              0);
    uint16_t r = fx.ed.Load(path);
    fx.ed.Reset();
    return r;
  }
  // Writes the file in the test's directory and opens it by its bare name, so the relative name is
  // resolved on the way. Bytes already under that name are replaced.
  uint16_t openWith(const std::string& name, std::string_view bytes) {
    EditorFixture::writeFile(fx.dir() / name, bytes);
    return open(name);
  }
  // Puts `text` in the text area as a finished run leaves it: the
  // end-of-file mark at textEnd, the modified flag set.
  void edit(std::string_view text) {
    // There is no bounds check: the text plus one byte for the mark must fit in the text area. The
    // largest text used here has 30,000 bytes.
    std::memcpy(fx.ed.text(), text.data(), text.size());
    fx.params().textEnd = engine::TextPos(text.size());
    fx.ed.text()[text.size()] = 0x1A;
    // Save clears this flag when it succeeds and must leave it set when it fails. Without setting
    // it here, the IsModified checks after a failed save would prove nothing.
    fx.params().modified = 1;
    // The save's mechanics are tested in the editor's own form, whatever
    // form the loaded file had; the file forms have tests of their own.
    fx.ed.form = FileForm::asItStands();
  }
  std::string read(const std::string& name) { return EditorFixture::readFile(fx.dir() / name); }
  // Gives the bare names in one directory, without descending. Comparing a set makes the order in
  // which the directory lists them irrelevant, and an exact match also exposes any stray file.
  std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
  }
  std::set<std::string> entries() { return entries(fx.dir()); }
  // No temporary file or copy is left in the directory or among the copies.
  void expectNoTemporaries(const fs::path& dir) {
    // The copies directory is searched as well, because a save that cannot put its copy beside the
    // file uses TMPDIR.
    for (const fs::path& d : {dir, copies.path()})
      for (const std::string& name : entries(d))
        EXPECT_EQ(name.find(".kavrin-"), std::string::npos) << "left behind: " << d / name;
  }
  // Follows symbolic links and gives 0 when the file cannot be examined. Equal inodes before and
  // after a save mean the file was written in place; a different one means a new file took the
  // name.
  ino_t inode(const fs::path& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  EditorFixture fx;
  kavrin::testing::TempDir copies;
  std::optional<std::string> oldTmpdir;
};

// Runs a shell command, gives its standard output, or nothing when it failed.
std::optional<std::string> shell(const std::string& command) {
  // The sbin directories are added because tools such as losetup and mke2fs often live there and
  // may be outside a test runner's PATH.
  FILE* p = ::popen(("PATH=$PATH:/usr/sbin:/sbin; " + command + " 2>/dev/null").c_str(), "r");
  if (!p) return std::nullopt;
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // Output counts only when the command exits with 0. A successful command that prints nothing
  // still gives a filled optional, so callers can test the result as a plain yes or no.
  return ::pclose(p) == 0 ? std::optional<std::string>(out) : std::nullopt;
}

TEST_F(SaveTest, WritesTheTextAndOneEndOfFileMark) {
  ASSERT_EQ(openWith("notes.txt", "old\r\n"), kLoaded);
  edit("new text\r\n");
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  // The old file had no mark; the one at the end comes from the form that edit() sets.
  EXPECT_EQ(read("notes.txt"), "new text\r\n\x1A");
  EXPECT_FALSE(fx.ed.IsModified());
  // The exact listing shows that neither a .BAK nor a temporary file was left.
  EXPECT_EQ(entries(), (std::set<std::string>{"notes.txt"}));
}

TEST_F(SaveTest, EmptyRunSavesAnEmptyFileOrTheSingleMark) {
  ASSERT_EQ(open("new.txt"), kNewFile);
  EXPECT_EQ(fx.run(""), -1);
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_EQ(read("new.txt"), "");
  // From here on Save is called again without any change to the text. It must still write the file
  // in the form now set, whatever the modified flag says.
  fx.ed.form.forceCrLf();
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_EQ(read("new.txt"), "") << "CR LF line ends bring no mark";
  fx.ed.form = FileForm::asItStands();
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_EQ(read("new.txt"), "\x1A") << "the PC form does";
}

TEST_F(SaveTest, BackupTakesThePreviousFileAndReplacesAnOlderBackup) {
  // The older backup has contents of its own, so the test can tell a replaced .BAK from one that
  // was merely left alone.
  EditorFixture::writeFile(fx.dir() / "notes.BAK", "older");
  ASSERT_EQ(openWith("notes.txt", "old"), kLoaded);
  edit("new");
  SaveReport report;
  EXPECT_EQ(fx.ed.Save(true, &report), kSaved);
  EXPECT_TRUE(report.backupMade);
  EXPECT_EQ(read("notes.txt"), "new\x1A");
  EXPECT_EQ(read("notes.BAK"), "old");
  EXPECT_EQ(entries(), (std::set<std::string>{"notes.txt", "notes.BAK"}));
}

TEST_F(SaveTest, WithoutBackupAnOlderBackupStays) {
  EditorFixture::writeFile(fx.dir() / "notes.BAK", "older");
  ASSERT_EQ(openWith("notes.txt", "old"), kLoaded);
  edit("new");
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_EQ(read("notes.BAK"), "older");
}

// The backup name is the file's name with its extension replaced by .BAK, so for x.BAK both are
// the same. A backup would have to be the very file being written, hence the refusal with a reason
// while the save itself succeeds.
TEST_F(SaveTest, FileWithTheBakExtensionKeepsNoBackup) {
  ASSERT_EQ(openWith("x.BAK", "old"), kLoaded);
  edit("new");
  SaveReport report;
  EXPECT_EQ(fx.ed.Save(true, &report), kSaved);
  EXPECT_FALSE(report.backupMade);
  EXPECT_EQ(report.noBackup, "the file edited is itself the .BAK");
  EXPECT_EQ(read("x.BAK"), "new\x1A");
  EXPECT_EQ(entries(), (std::set<std::string>{"x.BAK"}));
}

TEST_F(SaveTest, NewFileWithBackupAskedMakesNoBackup) {
  ASSERT_EQ(open("fresh.txt"), kNewFile);
  edit("hello");
  SaveReport report;
  EXPECT_EQ(fx.ed.Save(true, &report), kSaved);
  EXPECT_FALSE(report.backupMade);
  EXPECT_EQ(report.noBackup, "there was no previous file");
  EXPECT_EQ(read("fresh.txt"), "hello\x1A");
  EXPECT_EQ(entries(), (std::set<std::string>{"fresh.txt"}));
  // The umask can only be read by setting it, so it is set to 0 and put back at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  // A new file gets the mode an ordinary creation would give, for example 0644 with a umask of
  // 022. Any narrower mode used while writing must not remain.
  EXPECT_EQ(fs::status(fx.dir() / "fresh.txt").permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(SaveTest, KeepsThePermissionBits) {
  ASSERT_EQ(openWith("script.sh", "old"), kLoaded);
  ::chmod((fx.dir() / "script.sh").c_str(), 0750);
  // The mode was changed after the load, so Save has to take it from the file as it stands when
  // saving.
  edit("new");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  struct stat st;
  ASSERT_EQ(::stat((fx.dir() / "script.sh").c_str(), &st), 0);
  // The mask drops the file type and keeps the permission, set-ID and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(SaveTest, WritesThroughASymbolicLinkAndKeepsIt) {
  EditorFixture::writeFile(fx.dir() / "real.txt", "old");
  fs::create_symlink("real.txt", fx.dir() / "link.txt");
  ASSERT_EQ(open("link.txt"), kLoaded);
  edit("new");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_TRUE(fs::is_symlink(fx.dir() / "link.txt"));
  EXPECT_EQ(fs::read_symlink(fx.dir() / "link.txt"), "real.txt");
  EXPECT_EQ(read("real.txt"), "new\x1A");
  // The backup is named after the link's target and not after the link: real.BAK, no link.BAK.
  EXPECT_EQ(read("real.BAK"), "old");
}

TEST_F(SaveTest, DanglingLinkGetsItsTargetCreated) {
  fs::create_symlink("target.txt", fx.dir() / "link.txt");
  // The link exists but leads nowhere, so the load counts as a new file. The save then has to
  // create target.txt and not put a file in the link's place.
  ASSERT_EQ(open("link.txt"), kNewFile);
  edit("new");
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_TRUE(fs::is_symlink(fx.dir() / "link.txt"));
  EXPECT_EQ(read("target.txt"), "new\x1A");
}

// Each fault, met with and without a backup asked for, must give its result,
// leave the previous bytes under the name, keep the modified flag and leave
// no temporary file behind.
struct Fault {
  const char* what;
  // A plain function pointer takes only lambdas without captures, so the service and the target
  // path come in as arguments.
  void (*arm)(FaultyFiles&, const std::string& target);
  uint16_t result;
};

// A budget of 3 lets the first write store 3 bytes and fails the next with ENOSPC, so the save
// breaks off halfway; a budget of 0 fails the first write. A failed close has really closed the
// descriptor before it reports the error.
const Fault kFaults[] = {
    {"disk full after 3 bytes", [](FaultyFiles& f, const std::string&) { f.writeBudget = 3; },
     kWriteFailed},
    {"disk full at once", [](FaultyFiles& f, const std::string&) { f.writeBudget = 0; },
     kWriteFailed},
    {"write error", [](FaultyFiles& f, const std::string&) { f.writeErrno = EIO; }, kWriteFailed},
    {"flush fails", [](FaultyFiles& f, const std::string&) { f.fsyncErrno = EIO; }, kFinishFailed},
    {"close fails", [](FaultyFiles& f, const std::string&) { f.closeErrno = EIO; }, kFinishFailed},
    {"directory not writable",
     [](FaultyFiles& f, const std::string&) {
       // Refuses each open that could create a file, so neither a temporary file nor a copy can be
       // made anywhere, while opening existing files still works.
       f.openFault = [](const std::string&, int flags) { return (flags & O_CREAT) ? EACCES : 0; };
     },
     kCannotCreate},
    {"file not writable",
     [](FaultyFiles& f, const std::string& target) {
       f.openFault = [target](const std::string& path, int flags) {
         // O_RDONLY is 0 and cannot be tested as a bit, so the access mode is masked out and
         // compared. New files can still be created in the directory here, yet the save must be
         // refused because the target itself may not be written.
         return path == target && (flags & O_ACCMODE) != O_RDONLY ? EACCES : 0;
       };
     },
     kCannotCreate},
};

// googletest finds this by the type of its argument and prints the case's description when a test
// fails; otherwise it would dump the struct's bytes.
void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.what;
}

class SaveFault : public SaveTest, public ::testing::WithParamInterface<std::tuple<Fault, bool>> {};

TEST_P(SaveFault, LeavesThePreviousFileIntact) {
  const auto& [fault, backup] = GetParam();
  const std::string old = "previous contents\r\n";
  ASSERT_EQ(openWith("notes.txt", old), kLoaded);
  // 5,000 bytes against 19 old ones, so even a partial overwrite of the old file would show.
  edit(std::string(5000, 'n'));
  FaultyFiles faulty;
  fault.arm(faulty, (fx.dir() / "notes.txt").string());
  SaveReport report;
  {
    // The faulty service is in force for this block only. The checks below and the repeated save
    // run on the real one.
    platform::ScopedFileService use(faulty);
    EXPECT_EQ(fx.ed.Save(backup, &report), fault.result);
  }
  EXPECT_TRUE(report.hadPrevious);
  // An empty previousAt means that the old bytes need not be looked for elsewhere.
  EXPECT_EQ(report.previousAt, "") << "the previous bytes are under the name";
  EXPECT_EQ(read("notes.txt"), old);
  EXPECT_TRUE(fx.ed.IsModified());
  expectNoTemporaries(fx.dir());
  // Whether a .BAK was made before the fault struck depends on the case. If there is one, it must
  // hold the old bytes in full.
  if (fs::exists(fx.dir() / "notes.BAK")) {
    EXPECT_EQ(read("notes.BAK"), old);
  }
  // Once the fault is gone the same save succeeds.
  EXPECT_EQ(fx.ed.Save(backup), kSaved);
  EXPECT_EQ(read("notes.txt"), std::string(5000, 'n') + "\x1A");
}

// Seven faults, each without and with a backup, make 14 tests. The suffix keeps the two names of a
// fault apart, as in disk_full_at_once_backup.
INSTANTIATE_TEST_SUITE_P(Save, SaveFault,
                         ::testing::Combine(::testing::ValuesIn(kFaults), ::testing::Bool()),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param).what;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n + (std::get<1>(info.param) ? "_backup" : "_no_backup");
                         });

// Where a new file could not be the old one's equal, or could not be put in
// its place, the old file is written in place: it stays the same file (its
// inode, and so its links, owner and attributes), with a .BAK where one can
// be made, and no copy or temporary file is left.
struct InPlaceCase {
  const char* what;
  void (*arm)(FaultyFiles&, const fs::path& dir);
  const char* noBackup;  // why no .BAK can be made; nullptr: it can
};

const InPlaceCase kInPlaceCases[] = {
    {"more than one link",
     [](FaultyFiles&, const fs::path& dir) {
       // Renaming a new file over notes.txt would leave the old inode under "other" alone and
       // split the two names.
       fs::create_hard_link(dir / "notes.txt", dir / "other");
     },
     nullptr},
    {"owner cannot be given", [](FaultyFiles& f, const fs::path&) { f.fchownErrno = EPERM; },
     nullptr},
    {"mode cannot be given", [](FaultyFiles& f, const fs::path&) { f.fchmodErrno = EPERM; },
     nullptr},
    {"attribute cannot be copied",
     [](FaultyFiles& f, const fs::path& dir) {
       // The attribute is set for real before the fault is armed, so that the file has something
       // to lose. GTEST_SKIP returns from this lambda only; the test body checks for the skip
       // itself.
       if (::setxattr((dir / "notes.txt").c_str(), "user.note", "kept", 4, 0) != 0)
         GTEST_SKIP() << "no user attributes on this file system: " << std::strerror(errno);
       f.setXattrErrno = ENOTSUP;
     },
     nullptr},
    {"rename over the name refused",
     [](FaultyFiles& f, const fs::path& dir) {
       const std::string target = dir / "notes.txt";
       // Only a rename onto the edited name is refused. Renames to other names still work, so a
       // .BAK is expected here.
       f.renameFault = [target](const std::string&, const std::string& to) {
         return to == target ? EBUSY : 0;
       };
     },
     nullptr},
    {"directory takes no new file",
     [](FaultyFiles& f, const fs::path& dir) {
       // The slash at the end limits the match to paths inside this directory. Files can still be
       // created elsewhere, such as in the copies directory, so the old bytes can be kept during
       // the write.
       const std::string prefix = dir.string() + "/";
       f.openFault = [prefix](const std::string& path, int flags) {
         return (flags & O_CREAT) && path.rfind(prefix, 0) == 0 ? EACCES : 0;
       };
     },
     "notes.BAK cannot be made (Permission denied)"},
};

void PrintTo(const InPlaceCase& c, std::ostream* os) {
  *os << c.what;
}

class SaveInPlace : public SaveTest,
                    public ::testing::WithParamInterface<std::tuple<InPlaceCase, bool>> {};

TEST_P(SaveInPlace, KeepsTheSameFile) {
  const auto& [c, backup] = GetParam();
  const std::string old = "previous contents\r\n";
  ASSERT_EQ(openWith("notes.txt", old), kLoaded);
  // Taken before arm() may add a hard link, which gives the inode another name but not another
  // number.
  const ino_t before = inode(fx.dir() / "notes.txt");
  edit("new text");
  FaultyFiles faulty;
  c.arm(faulty, fx.dir());
  // Stops the test when arm() has called GTEST_SKIP, whose return ended only the lambda.
  if (IsSkipped()) return;
  SaveReport report;
  {
    platform::ScopedFileService use(faulty);
    EXPECT_EQ(fx.ed.Save(backup, &report), kSaved);
  }
  EXPECT_EQ(read("notes.txt"), "new text\x1A");
  EXPECT_EQ(inode(fx.dir() / "notes.txt"), before);
  EXPECT_FALSE(fx.ed.IsModified());
  // A .BAK is due only when one was asked for and the case allows it: "directory takes no new
  // file" with a backup asked for still gives false, and the reason is checked below.
  const bool bak = backup && !c.noBackup;
  EXPECT_EQ(report.backupMade, bak);
  EXPECT_EQ(fs::exists(fx.dir() / "notes.BAK"), bak);
  if (bak) {
    EXPECT_EQ(read("notes.BAK"), old);
  }
  if (backup && c.noBackup) {
    EXPECT_EQ(report.noBackup, c.noBackup);
  }
  // Only the hard link case makes this name. It shares the inode, so the new text must be readable
  // through it too.
  if (fs::exists(fx.dir() / "other")) {
    EXPECT_EQ(read("other"), "new text\x1A");
  }
  expectNoTemporaries(fx.dir());
}

INSTANTIATE_TEST_SUITE_P(Save, SaveInPlace,
                         ::testing::Combine(::testing::ValuesIn(kInPlaceCases), ::testing::Bool()),
                         [](const auto& info) {
                           std::string n = std::get<0>(info.param).what;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n + (std::get<1>(info.param) ? "_backup" : "_no_backup");
                         });

// A write in place that fails puts the old bytes back from the copy; where
// even that fails the copy stays, and the report names it.
TEST_F(SaveTest, FailedWriteInPlaceRestoresTheOldBytesOrKeepsTheCopy) {
  for (bool restorable : {true, false}) {
    for (bool backup : {false, true}) {
      SCOPED_TRACE(std::string(restorable ? "restorable" : "not restorable") +
                   (backup ? ", backup" : ", no backup"));
      // Both names may be left from the round before. An existing "other" would make
      // create_hard_link throw, and an old .BAK would blur what this round produced.
      fs::remove_all(fx.dir() / "notes.BAK");
      fs::remove_all(fx.dir() / "other");
      const std::string old = "previous contents\r\n";
      ASSERT_EQ(openWith("notes.txt", old), kLoaded);
      // The second link forces the write in place, the path on which the old file itself is at
      // risk.
      fs::create_hard_link(fx.dir() / "notes.txt", fx.dir() / "other");
      edit(std::string(5000, 'n'));
      FaultyFiles faulty;
      int calls = 0;
      // The first ftruncate fails in each round, which fails the save. When restorable, the second
      // call gets 0 and putting the old bytes back succeeds; otherwise every call fails and the
      // copy has to stay.
      faulty.ftruncateFault = [&] { return ++calls == 1 || !restorable ? EIO : 0; };
      SaveReport report;
      {
        platform::ScopedFileService use(faulty);
        // The result is the same whether or not the old bytes could be put back; only previousAt
        // tells the two outcomes apart.
        EXPECT_EQ(fx.ed.Save(backup, &report), kWriteFailed);
      }
      EXPECT_TRUE(fx.ed.IsModified());
      if (restorable) {
        EXPECT_EQ(report.previousAt, "");
        EXPECT_EQ(read("notes.txt"), old);
        expectNoTemporaries(fx.dir());
      } else {
        ASSERT_NE(report.previousAt, "");
        EXPECT_EQ(EditorFixture::readFile(report.previousAt), old);
        // With a backup asked for, the .BAK is the copy that stays, so no second one is needed.
        // Without it, only the contents of the reported file are checked, not its place.
        if (backup) {
          EXPECT_EQ(report.previousAt, (fx.dir() / "notes.BAK").string());
        }
        // Removed here because this copy was kept on purpose and would otherwise be found as a
        // leftover in the next round.
        fs::remove(report.previousAt);
      }
      if (backup) {
        // The backup counts as made even though the save failed, since the .BAK was written before
        // the file was touched.
        EXPECT_EQ(report.backupMade, true);
      }
    }
  }
}

// The backup note tells the truth: a .BAK exists with the previous bytes, or
// the reason why none does. The save goes on either way.
TEST_F(SaveTest, NoBackupForAReasonThatIsReported) {
  const struct {
    const char* what;
    const char* name;
    void (*arrange)(const fs::path& dir);
    const char* reason;
  } cases[] = {
      {"a directory in the way", "notes.txt",
       [](const fs::path& dir) { fs::create_directory(dir / "notes.BAK"); },
       "notes.BAK is a directory"},
      {"the file is its own backup", "notes.BAK", [](const fs::path&) {},
       "the file edited is itself the .BAK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture::writeFile(fx.dir() / c.name, "old");
    // Runs after the file is written, so a case can put an obstacle beside it.
    c.arrange(fx.dir());
    ASSERT_EQ(open(c.name), kLoaded);
    edit("new");
    SaveReport report;
    EXPECT_EQ(fx.ed.Save(true, &report), kSaved);
    EXPECT_FALSE(report.backupMade);
    EXPECT_EQ(report.noBackup, c.reason);
    EXPECT_EQ(read(c.name), "new\x1A");
    expectNoTemporaries(fx.dir());
    // remove_all also takes the directory of the first case. If it stayed, the second case could
    // not write its own file named notes.BAK.
    fs::remove_all(fx.dir() / "notes.BAK");
  }
}

// A small ext2 file system on a loop device, for what only a real disk
// shows: a full disk, a full inode table, an immutable file.
class SmallExt2 {
 public:
  SmallExt2() {
    image_ = scratch_.path() / "disk.img";
    mount_ = scratch_.path() / "mnt";
    fs::create_directory(mount_);
    if (!shell("losetup -f")) {
      why_ = "no free loop device (losetup -f failed)";
      return;
    }
    // Makes 512 blocks of 1,024 bytes, 512 KiB in all, with 32 inodes asked for, so both run out
    // quickly. With -m 0 no blocks are held back for root, and a full disk is full for these tests
    // as well. -F lets mke2fs work on a plain file.
    if (!shell("mke2fs -q -F -t ext2 -b 1024 -N 32 -m 0 " + image_.string() + " 512")) {
      why_ = "mke2fs failed (is e2fsprogs installed?)";
      return;
    }
    if (!shell("mount -o loop " + image_.string() + " " + mount_.string())) {
      why_ = "mount -o loop failed";
      return;
    }
    mounted_ = true;
    // Frees the inode and the blocks that mke2fs gave to this directory.
    fs::remove_all(mount_ / "lost+found");
  }
  ~SmallExt2() {
    if (!mounted_) return;
    shell("chattr -R -i " + mount_.string());
    // -d also releases the loop device, so that repeated disks do not use them all up.
    shell("umount -d " + mount_.string());
  }
  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  fs::path dir() const { return mount_; }

  // Takes every free data block.
  void fillBlocks() {
    int fd = ::open((mount_ / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    char chunk[1024] = {};
    // Goes on after a short write and stops at the first write that stores nothing, which on a
    // full disk is ENOSPC.
    while (::write(fd, chunk, sizeof chunk) > 0) {
    }
    ::fsync(fd);
    ::close(fd);
  }
  // Takes every free inode.
  void fillInodes() {
    // The files stay empty, so they use up inodes and leave data blocks free. The loop has no
    // bound of its own and ends with the first file that cannot be created.
    for (int i = 0;; ++i) {
      int fd = ::open((mount_ / ("f" + std::to_string(i))).c_str(), O_WRONLY | O_CREAT, 0644);
      if (fd < 0) break;
      ::close(fd);
    }
  }

 private:
  kavrin::testing::TempDir scratch_;
  fs::path image_, mount_;
  bool mounted_ = false;
  std::string why_;
};

TEST_F(SaveTest, NoBackupOnARealDiskForAReasonThatIsReported) {
  const struct {
    const char* what;
    void (*arrange)(SmallExt2& disk);
    const char* reason;
    const char* olderBackup;  // what notes.BAK holds afterwards; nullptr: none
  } cases[] = {
      {"old backup immutable",
       [](SmallExt2& disk) {
         EditorFixture::writeFile(disk.dir() / "notes.BAK", "older");
         // An immutable file can be neither replaced nor removed, not even by root, so the failure
         // comes from the file system itself.
         ASSERT_TRUE(shell("chattr +i " + (disk.dir() / "notes.BAK").string()));
       },
       "the old notes.BAK cannot be replaced (Operation not permitted)", "older"},
      {"disk full", [](SmallExt2& disk) { disk.fillBlocks(); }, "no room on the disk for notes.BAK",
       nullptr},
      {"inode table full", [](SmallExt2& disk) { disk.fillInodes(); },
       "no room on the disk for notes.BAK", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh disk for each case: a full one or an immutable file must not reach the next. It is
    // unmounted at the end of each round, also when the test returns early.
    SmallExt2 disk;
    if (!disk.ok())
      GTEST_SKIP() << "no ext2 image can be mounted here (" << disk.why()
                   << "): the backup notes are covered on the test directory only";
    const std::string old(4000, 'o');
    // Written before arrange() uses up the disk, since afterwards there would be no room for it.
    EditorFixture::writeFile(disk.dir() / "notes.txt", old);
    const ino_t before = inode(disk.dir() / "notes.txt");
    c.arrange(disk);
    ASSERT_EQ(open((disk.dir() / "notes.txt").string()), kLoaded);
    // With its mark the new text has 3,001 bytes and needs 3 blocks of 1,024, while the old 4,000
    // bytes take 4. It therefore fits in the old file's own blocks when none are free.
    edit(std::string(3000, 'n'));
    SaveReport report;
    EXPECT_EQ(fx.ed.Save(true, &report), kSaved);
    EXPECT_FALSE(report.backupMade);
    EXPECT_EQ(report.noBackup, c.reason);
    EXPECT_EQ(EditorFixture::readFile(disk.dir() / "notes.txt"), std::string(3000, 'n') + "\x1A");
    if (c.olderBackup) {
      EXPECT_EQ(EditorFixture::readFile(disk.dir() / "notes.BAK"), c.olderBackup);
    } else {
      EXPECT_FALSE(fs::exists(disk.dir() / "notes.BAK"));
      EXPECT_EQ(inode(disk.dir() / "notes.txt"), before) << "written in place";
    }
    expectNoTemporaries(disk.dir());
  }
}

// Owner, group, mode, ACL and extended attributes stay as they were, both
// where the new file takes the name and where the old one is written in place.
TEST_F(SaveTest, KeepsOwnerModeAclAndAttributes) {
  if (!shell("command -v setfacl && command -v getfacl && command -v setfattr && "
             "command -v getfattr"))
    GTEST_SKIP() << "the acl and attr tools are missing: attributes are covered by the "
                    "injected faults only";
  for (bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "two links: in place" : "one link: a new file");
    fs::remove_all(fx.dir() / "other");
    fs::remove_all(fx.dir() / "notes.BAK");
    ASSERT_EQ(openWith("notes.txt", "old"), kLoaded);
    const std::string file = (fx.dir() / "notes.txt").string();
    // Owner, mode, ACL and attribute are set after the load, so the save has to read them from the
    // file and cannot rely on what the load saw.
    if (::chown(file.c_str(), 1234, 5678) != 0)
      GTEST_SKIP() << "cannot give a file to another user here (not root?)";
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    if (!shell("setfacl -m u:4321:rw,g::r " + file) ||
        !shell("setfattr -n user.note -v kept " + file))
      GTEST_SKIP() << "this file system takes no ACLs or user attributes";
    if (linked) fs::create_hard_link(file, fx.dir() / "other");
    // Run from inside the directory so that the output names the bare file. value() throws if the
    // tool failed, so a later comparison cannot match two failures.
    const std::string acl = shell("cd " + fx.dir().string() + " && getfacl notes.txt").value();
    const std::string attrs =
        shell("cd " + fx.dir().string() + " && getfattr -d notes.txt").value();
    struct stat was;
    // Taken after setfacl, because with an entry for a named user the group bits of the mode show
    // the ACL's mask and may differ from the 0640 given above.
    ASSERT_EQ(::stat(file.c_str(), &was), 0);
    edit("new");
    EXPECT_EQ(fx.ed.Save(true), kSaved);
    EXPECT_EQ(read("notes.txt"), "new\x1A");
    EXPECT_EQ(shell("cd " + fx.dir().string() + " && getfacl notes.txt"), acl);
    EXPECT_EQ(shell("cd " + fx.dir().string() + " && getfattr -d notes.txt"), attrs);
    struct stat now;
    ASSERT_EQ(::stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, was.st_uid);
    EXPECT_EQ(now.st_gid, was.st_gid);
    EXPECT_EQ(now.st_mode, was.st_mode);
    // With two links the inode must be the same as before, with one link it must be a new one.
    // This proves that each round took the path its trace names.
    EXPECT_EQ(now.st_ino == was.st_ino, linked);
    EXPECT_EQ(read("notes.BAK"), "old");
  }
}

// A file bind-mounted over the name cannot be renamed over: it is written
// in place, and the file behind the mount gets the text.
TEST_F(SaveTest, BindMountedFileIsWrittenInPlace) {
  kavrin::testing::TempDir elsewhere;
  EditorFixture::writeFile(elsewhere.path() / "real", "old");
  // The mount point has to exist as a file before another file can be mounted over it.
  EditorFixture::writeFile(fx.dir() / "notes.txt", "under the mount");
  const std::string over = (fx.dir() / "notes.txt").string();
  if (::mount((elsewhere.path() / "real").c_str(), over.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "cannot bind-mount here (" << std::strerror(errno)
                 << "): a refused rename is covered by the injected faults only";
  // Unmounts however the test ends, also after a failed assertion. Being declared last, it runs
  // before the directories are removed, and a mounted file could not be deleted from its
  // directory.
  struct Unmount {
    std::string p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{over};
  ASSERT_EQ(open("notes.txt"), kLoaded);
  edit("new");
  SaveReport report;
  EXPECT_EQ(fx.ed.Save(true, &report), kSaved);
  EXPECT_TRUE(report.backupMade);
  EXPECT_EQ(EditorFixture::readFile(elsewhere.path() / "real"), "new\x1A");
  // The backup lies beside the name that was opened, not beside the file behind the mount.
  EXPECT_EQ(read("notes.BAK"), "old");
  expectNoTemporaries(fx.dir());
}

// A pipe is written only when someone reads it; without a reader the save
// fails at once instead of waiting for ever.
TEST_F(SaveTest, PipeWithoutAReaderFailsAtOnceAndWithOneTakesTheText) {
  // Load takes regular files only and would refuse the pipe, so an unused name is opened first and
  // the stored name is then overwritten. The strcpy needs a path that fits the name buffer.
  ASSERT_EQ(open("unused.txt"), kNewFile);
  const fs::path pipe = fx.dir() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::strcpy(fx.params().fileName, pipe.c_str());
  edit("text");
  EXPECT_EQ(fx.ed.Save(true), kCannotCreate);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_TRUE(fx.ed.IsModified());

  // With O_NONBLOCK the read end opens at once although there is no writer. From then on the pipe
  // has a reader and the same save can go through.
  int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  SaveReport report;
  EXPECT_EQ(fx.ed.Save(true, &report), kSaved);
  EXPECT_EQ(report.noBackup, pipe.string() + " is not a regular file");
  char got[16] = {};
  // Four letters and the mark make 5 bytes. They wait in the pipe's buffer, so this single thread
  // can save first and read afterwards.
  EXPECT_EQ(::read(reader, got, sizeof got), 5);
  EXPECT_EQ(std::string(got, 5), "text\x1A");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_FALSE(fs::exists(fx.dir() / "pipe.BAK"));
}

// Whether the file under the name is still the one that was loaded.
TEST_F(SaveTest, ChangedOnDiskComparesDeviceInodeSizeAndTime) {
  const struct {
    const char* what;
    bool existed;
    void (*change)(const fs::path& file);
    bool changed;
  } cases[] = {
      {"untouched", true, [](const fs::path&) {}, false},
      {"written since", true, [](const fs::path& f) { EditorFixture::writeFile(f, "other!"); },
       true},
      {"same size, new time", true,
       [](const fs::path& f) {
         // UTIME_OMIT leaves the access time alone; the modification time becomes 12,345 seconds
         // after the epoch. Size and inode stay the same, so only the time can give the change
         // away.
         struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
         ::utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       true},
      {"replaced by another file", true,
       [](const fs::path& f) {
         // The replacement holds the same three bytes, so its size gives no hint.
         EditorFixture::writeFile(f.string() + ".new", "old");
         fs::rename(f.string() + ".new", f);
       },
       true},
      {"replaced by a pipe", true,
       [](const fs::path& f) {
         fs::remove(f);
         ::mkfifo(f.c_str(), 0600);
       },
       true},
      {"removed", true, [](const fs::path& f) { fs::remove(f); }, true},
      {"new file still absent", false, [](const fs::path&) {}, false},
      {"new file made meanwhile", false,
       [](const fs::path& f) { EditorFixture::writeFile(f, "x"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = fx.dir() / "notes.txt";
    // Clears what the previous case left, be it a file or a pipe. Removing a name that does not
    // exist is no error.
    fs::remove(file);
    if (c.existed) EditorFixture::writeFile(file, "old");
    ASSERT_EQ(open("notes.txt"), c.existed ? kLoaded : kNewFile);
    c.change(file);
    EXPECT_EQ(fx.ed.ChangedOnDisk(), c.changed);
  }
}

// A new file started in a sticky directory; another user then plants a
// link under its name, pointing at a file of the editing user. The kernel
// would not follow that link for the editor, and neither does the save:
// the name, missing at load and not to be looked at now, counts as changed.
TEST_F(SaveTest, ALinkAnotherUserPlantedInAStickyDirectoryIsNotFollowed) {
  kavrin::testing::ProtectedSymlinks rule;
  if (!rule.on()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  // The kernel's rule applies in a directory that is both sticky and writable by all. There a link
  // is followed only if it belongs to the user following it or to the owner of the directory.
  fs::permissions(fx.dir(), fs::perms(01777));
  fs::create_directory(fx.dir() / "mine");
  EditorFixture::writeFile(fx.dir() / "mine/victim.txt", "mine\n");
  // Loaded before the link is planted, so the name is on record as missing.
  ASSERT_EQ(open("new.txt"), kNewFile);
  edit("text");
  if (!kavrin::testing::linkAsUser(kavrin::testing::kOtherUser, fx.dir() / "mine/victim.txt",
                                   fx.dir() / "new.txt"))
    GTEST_SKIP() << "cannot act as another user here";
  EXPECT_TRUE(fx.ed.ChangedOnDisk());
  EXPECT_FALSE(platform::mayReplace(fx.params().fileName));
  // The refusal must leave everything alone: the checks below find the victim's bytes unchanged,
  // no .BAK beside it, the link still there and the text still marked as modified.
  EXPECT_EQ(fx.ed.Save(true), kCannotCreate);
  EXPECT_EQ(read("mine/victim.txt"), "mine\n");
  EXPECT_EQ(entries(fx.dir() / "mine"), std::set<std::string>{"victim.txt"}) << "no .BAK of it";
  EXPECT_TRUE(fs::is_symlink(fx.dir() / "new.txt"));
  EXPECT_TRUE(fx.ed.IsModified());
}

TEST_F(SaveTest, AfterASaveTheSavedFileIsTheOneOnDisk) {
  ASSERT_EQ(openWith("notes.txt", "old"), kLoaded);
  edit("new text");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  // The save put a file of another size under the name, 9 bytes instead of 3. Unless it also
  // recorded that file as the known one, the user's own save would be reported as a change from
  // outside.
  EXPECT_FALSE(fx.ed.ChangedOnDisk());
}

// Devices are written in place: never renamed over, deleted or backed up.
TEST_F(SaveTest, FullDeviceGivesAFailureAndStaysADevice) {
  ASSERT_EQ(open("unused.txt"), kNewFile);
  // Each write to /dev/full fails with ENOSPC. The name is set directly because Load refuses
  // devices.
  std::strcpy(fx.params().fileName, "/dev/full");
  edit("text");
  EXPECT_EQ(fx.ed.Save(true), kWriteFailed);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_FALSE(fs::exists("/dev/full.BAK"));
  EXPECT_TRUE(fx.ed.IsModified());
}

TEST_F(SaveTest, NullDeviceTakesTheTextAndStaysADevice) {
  ASSERT_EQ(open("unused.txt"), kNewFile);
  std::strcpy(fx.params().fileName, "/dev/null");
  edit("text");
  // Succeeds although a backup was asked for and none can be made of a device.
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists("/dev/null.BAK"));
}

// A real full disk: a 64 KiB tmpfs that holds the old file and a filler.
TEST_F(SaveTest, FullFileSystemKeepsTheOldFile) {
  fs::path mnt = fx.dir() / "small";
  fs::create_directory(mnt);
  // Assuming pages of 4 KiB, the mount holds 16. The old file takes 5 and the filler takes the
  // rest.
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "): the full-disk case is covered by the injected faults only";
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};

  const std::string old(20000, 'o');
  EditorFixture::writeFile(mnt / "notes.txt", old);
  {
    int fd = ::open((mnt / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    char chunk[4096] = {};
    while (::write(fd, chunk, sizeof chunk) > 0) {
    }
    ::close(fd);
  }
  ASSERT_EQ(open((mnt / "notes.txt").string()), kLoaded);
  // With its mark this is 30,001 bytes, or 8 pages: too much for a new file and also for the 5
  // pages the old file already has.
  edit(std::string(30000, 'n'));
  EXPECT_EQ(fx.ed.Save(true), kWriteFailed);
  EXPECT_EQ(EditorFixture::readFile(mnt / "notes.txt"), old);
  for (const auto& e : fs::directory_iterator(mnt))
    EXPECT_EQ(e.path().filename().string().find(".kavrin-"), std::string::npos);

  // Without the filler there is room for both files: 8 pages for the new text and 5 for the .BAK,
  // 13 of 16.
  fs::remove(mnt / "filler");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_EQ(EditorFixture::readFile(mnt / "notes.txt"), std::string(30000, 'n') + "\x1A");
  EXPECT_EQ(EditorFixture::readFile(mnt / "notes.BAK"), old);
}

}  // namespace
}  // namespace kavrin::instance
