// Saving: the bytes written, the backup rule, and that no failure loses the
// previous file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "faulty_files.h"
#include "instance/editor_instance.h"
#include "support/editor_fixture.h"

namespace kavrin::instance {
namespace {

namespace fs = std::filesystem;
using kavrin::testing::EditorFixture;
using kavrin::testing::FaultyFiles;

const uint8_t kNoKeys[1] = {0};

class SaveTest : public ::testing::Test {
 protected:
  // Init, then Load of `path` (relative names are taken in the test's
  // directory), then Reset.
  uint16_t open(const std::string& path) {
    // EXPECT is used because ASSERT returns from the function without a value, which does not
    // compile in one that returns uint16_t.
    EXPECT_EQ(fx.ed.Init(65504, 1, 1, 80, 24, false, 1, "", kNoKeys, nullptr), 0);
    // The result is kept across Reset so that a test can tell kLoaded from kNewFile.
    uint16_t r = fx.ed.Load(path);
    fx.ed.Reset();
    return r;
  }
  uint16_t openWith(const std::string& name, std::string_view bytes) {
    EditorFixture::writeFile(fx.dir() / name, bytes);
    return open(name);
  }
  // Puts `text` in the text area as a finished run leaves it: the
  // end-of-file mark at textEnd, the modified flag set.
  void edit(std::string_view text) {
    // The copy brings no terminator, and the mark goes in the byte after it, so the text area
    // needs text.size() + 1 bytes.
    std::memcpy(fx.ed.text(), text.data(), text.size());
    // The length must fit in 16 bits. The longest text used here is 30000 bytes.
    fx.params().textEnd = static_cast<uint16_t>(text.size());
    // The mark lies at textEnd, outside the counted text, yet it reaches the file: "new" has
    // textEnd 3 and is saved as the four bytes "new\x1A".
    fx.ed.text()[text.size()] = 0x1A;
    fx.params().modified = 1;
    // The save's mechanics are tested in the editor's own form, whatever
    // form the loaded file had; the file forms have tests of their own.
    fx.ed.form = FileForm::asItStands();
  }
  std::string read(const std::string& name) { return EditorFixture::readFile(fx.dir() / name); }
  // Comparing the whole set of names catches a stray temporary file or an unwanted backup, and a
  // set makes the order of the directory listing irrelevant.
  std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(fx.dir())) names.insert(e.path().filename());
    return names;
  }
  EditorFixture fx;
};

TEST_F(SaveTest, WritesTheTextAndOneEndOfFileMark) {
  ASSERT_EQ(openWith("notes.txt", "old\r\n"), kLoaded);
  edit("new text\r\n");
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_EQ(read("notes.txt"), "new text\r\n\x1A");
  EXPECT_FALSE(fx.ed.IsModified());
  EXPECT_EQ(entries(), (std::set<std::string>{"notes.txt"}));
}

// edit() is not called, so the first save uses the form that Load left and writes no bytes. After
// forceCrLf the same empty text is written as the lone mark, which shows that the form decides
// whether there is one.
TEST_F(SaveTest, EmptyRunSavesAnEmptyFileOrTheSingleMark) {
  ASSERT_EQ(open("new.txt"), kNewFile);
  EXPECT_EQ(fx.run(""), -1);
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_EQ(read("new.txt"), "");
  fx.ed.form.forceCrLf();
  EXPECT_EQ(fx.ed.Save(false), kSaved);
  EXPECT_EQ(read("new.txt"), "\x1A");
}

// The backup name swaps the extension, so notes.txt gives notes.BAK. Its earlier contents "older"
// are lost and "old", the file as it was before this save, takes their place.
TEST_F(SaveTest, BackupTakesThePreviousFileAndReplacesAnOlderBackup) {
  EditorFixture::writeFile(fx.dir() / "notes.BAK", "older");
  ASSERT_EQ(openWith("notes.txt", "old"), kLoaded);
  edit("new");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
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

// The backup name of x.BAK is x.BAK itself, so a backup would collide with the file being saved.
// The request is ignored and the save still succeeds.
TEST_F(SaveTest, FileWithTheBakExtensionKeepsNoBackup) {
  ASSERT_EQ(openWith("x.BAK", "old"), kLoaded);
  edit("new");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_EQ(read("x.BAK"), "new\x1A");
  EXPECT_EQ(entries(), (std::set<std::string>{"x.BAK"}));
}

TEST_F(SaveTest, NewFileWithBackupAskedMakesNoBackup) {
  ASSERT_EQ(open("fresh.txt"), kNewFile);
  edit("hello");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_EQ(read("fresh.txt"), "hello\x1A");
  EXPECT_EQ(entries(), (std::set<std::string>{"fresh.txt"}));
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the new file must have mode 0666 & ~022 = 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(fx.dir() / "fresh.txt").permissions(), static_cast<fs::perms>(0666 & ~mask));
}

// The mode changes after Load and before Save, so the bits kept must be those the file has at
// saving time, not ones remembered from loading.
TEST_F(SaveTest, KeepsThePermissionBits) {
  ASSERT_EQ(openWith("script.sh", "old"), kLoaded);
  ::chmod((fx.dir() / "script.sh").c_str(), 0750);
  edit("new");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  struct stat st;
  ASSERT_EQ(::stat((fx.dir() / "script.sh").c_str(), &st), 0);
  // The mask 07777 drops the file type bits from st_mode but keeps set-uid, set-gid and sticky, so
  // a stray one of these fails the test too.
  EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST_F(SaveTest, WritesThroughASymbolicLinkAndKeepsIt) {
  EditorFixture::writeFile(fx.dir() / "real.txt", "old");
  // The link text is relative, so it has to be resolved against the link's own directory. The
  // backup then follows the target's name: real.BAK, not link.BAK.
  fs::create_symlink("real.txt", fx.dir() / "link.txt");
  ASSERT_EQ(open("link.txt"), kLoaded);
  edit("new");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_TRUE(fs::is_symlink(fx.dir() / "link.txt"));
  EXPECT_EQ(fs::read_symlink(fx.dir() / "link.txt"), "real.txt");
  EXPECT_EQ(read("real.txt"), "new\x1A");
  EXPECT_EQ(read("real.BAK"), "old");
}

TEST_F(SaveTest, DanglingLinkGetsItsTargetCreated) {
  fs::create_symlink("target.txt", fx.dir() / "link.txt");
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
  // This text also becomes part of the test's name, so it must stay unique once its punctuation
  // and spaces are turned into underscores.
  const char* what;
  // A plain function pointer is enough because the table's outer lambdas capture nothing. The
  // target path is passed in since the test directory is known only at run time.
  void (*arm)(FaultyFiles&, const std::string& target);
  uint16_t result;
};

const Fault kFaults[] = {
    {"disk full after 3 bytes", [](FaultyFiles& f, const std::string&) { f.writeBudget = 3; },
     kWriteFailed},
    {"disk full at once", [](FaultyFiles& f, const std::string&) { f.writeBudget = 0; },
     kWriteFailed},
    {"write error", [](FaultyFiles& f, const std::string&) { f.writeErrno = EIO; }, kWriteFailed},
    {"flush fails", [](FaultyFiles& f, const std::string&) { f.fsyncErrno = EIO; }, kFinishFailed},
    {"close fails", [](FaultyFiles& f, const std::string&) { f.closeErrno = EIO; }, kFinishFailed},
    {"mode cannot be set", [](FaultyFiles& f, const std::string&) { f.fchmodErrno = EPERM; },
     kFinishFailed},
    {"rename into place fails",
     [](FaultyFiles& f, const std::string&) {
       // The fault looks at the source name, so just the rename of the temporary file fails. Other
       // renames, such as one that moves a backup, go through.
       f.renameFault = [](const std::string& from) {
         return from.find(".kavrin-") != std::string::npos ? EIO : 0;
       };
     },
     kFinishFailed},
    {"no hard links and rename into place fails",
     [](FaultyFiles& f, const std::string&) {
       // Hard links are refused as well, so the previous file must survive even when a backup
       // cannot be made by linking.
       f.linkErrno = EPERM;
       f.renameFault = [](const std::string& from) {
         return from.find(".kavrin-") != std::string::npos ? EIO : 0;
       };
     },
     kFinishFailed},
    {"directory not writable",
     [](FaultyFiles& f, const std::string&) {
       // Opens without O_CREAT still succeed, so the existing file can be read while no new one
       // can be made beside it.
       f.openFault = [](const std::string&, int flags) { return (flags & O_CREAT) ? EACCES : 0; };
     },
     kCannotCreate},
    {"file not writable",
     [](FaultyFiles& f, const std::string& target) {
       // `target` is captured by value because the caller passes a temporary string that is gone
       // by the time Save opens files. The access mode is masked with O_ACCMODE since O_RDONLY is
       // 0 and cannot be tested as a bit.
       f.openFault = [target](const std::string& path, int flags) {
         return path == target && (flags & O_ACCMODE) != O_RDONLY ? EACCES : 0;
       };
     },
     kCannotCreate},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the fault's description
// in place of the raw bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.what;
}

class SaveFault : public SaveTest, public ::testing::WithParamInterface<std::tuple<Fault, bool>> {};

TEST_P(SaveFault, LeavesThePreviousFileIntact) {
  const auto& [fault, backup] = GetParam();
  const std::string old = "previous contents\r\n";
  ASSERT_EQ(openWith("notes.txt", old), kLoaded);
  // With the mark this makes 5001 bytes to write, so a budget of 3 stops the save partway, and any
  // new byte reaching the old file would show.
  edit(std::string(5000, 'n'));
  FaultyFiles faulty;
  fault.arm(faulty, (fx.dir() / "notes.txt").string());
  {
    // The inner block limits the faults to this one Save. The checks below and the second Save use
    // the real file service, and `faulty` is declared outside so that it outlives its use.
    platform::ScopedFileService use(faulty);
    EXPECT_EQ(fx.ed.Save(backup), fault.result);
  }
  EXPECT_EQ(read("notes.txt"), old);
  EXPECT_TRUE(fx.ed.IsModified());
  for (const std::string& name : entries()) {
    EXPECT_EQ(name.find(".kavrin-"), std::string::npos) << "left behind: " << name;
    // A failed save may or may not have made the backup already. Both are accepted, but a backup
    // that exists must hold the complete old contents.
    if (name == "notes.BAK") {
      EXPECT_EQ(read(name), old);
    }
  }
  // Once the fault is gone the same save succeeds.
  EXPECT_EQ(fx.ed.Save(backup), kSaved);
  EXPECT_EQ(read("notes.txt"), std::string(5000, 'n') + "\x1A");
}

// The ten faults are crossed with both backup settings, giving twenty tests.
INSTANTIATE_TEST_SUITE_P(Save, SaveFault,
                         ::testing::Combine(::testing::ValuesIn(kFaults), ::testing::Bool()),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so "write
                           // error" becomes "write_error_backup" or "write_error_no_backup".
                           std::string n = std::get<0>(info.param).what;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n + (std::get<1>(info.param) ? "_backup" : "_no_backup");
                         });

// Devices are written in place: never renamed over, deleted or backed up.
TEST_F(SaveTest, FullDeviceGivesAFailureAndStaysADevice) {
  ASSERT_EQ(open("unused.txt"), kNewFile);
  // The device name is put in after loading an unused name, so Load never opens the device and
  // Save alone meets it.
  std::strcpy(fx.params().fileName, "/dev/full");
  edit("text");
  // /dev/full can be opened but refuses each write with ENOSPC, hence a write failure and not
  // kCannotCreate.
  EXPECT_EQ(fx.ed.Save(true), kWriteFailed);
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_FALSE(fs::exists("/dev/full.BAK"));
  EXPECT_TRUE(fx.ed.IsModified());
}

TEST_F(SaveTest, NullDeviceTakesTheTextAndStaysADevice) {
  ASSERT_EQ(open("unused.txt"), kNewFile);
  std::strcpy(fx.params().fileName, "/dev/null");
  edit("text");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(fs::exists("/dev/null.BAK"));
}

// A real full disk: a 64 KiB tmpfs that holds the old file and a filler.
TEST_F(SaveTest, FullFileSystemKeepsTheOldFile) {
  fs::path mnt = fx.dir() / "small";
  fs::create_directory(mnt);
  // Mounting needs privileges that an ordinary test run often lacks, so a refusal skips the test
  // instead of failing it.
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                 << "): the full-disk case is covered by the injected faults only";
  // The destructor also runs when an ASSERT returns early. It is declared after the fixture
  // exists, so the mount is detached before the fixture is destroyed, and MNT_DETACH works even if
  // something still holds the mount busy.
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
    // Writing goes on until the file system has no room and write returns -1, which leaves no
    // space for the 30001 bytes of the new text.
    while (::write(fd, chunk, sizeof chunk) > 0) {
    }
    ::close(fd);
  }
  ASSERT_EQ(open((mnt / "notes.txt").string()), kLoaded);
  edit(std::string(30000, 'n'));
  EXPECT_EQ(fx.ed.Save(true), kWriteFailed);
  EXPECT_EQ(EditorFixture::readFile(mnt / "notes.txt"), old);
  for (const auto& e : fs::directory_iterator(mnt))
    EXPECT_EQ(e.path().filename().string().find(".kavrin-"), std::string::npos);

  // Removing the filler makes room for old and new together: 20000 + 30001 bytes is below the
  // 65536 available, so the save with a backup now fits.
  fs::remove(mnt / "filler");
  EXPECT_EQ(fx.ed.Save(true), kSaved);
  EXPECT_EQ(EditorFixture::readFile(mnt / "notes.txt"), std::string(30000, 'n') + "\x1A");
  EXPECT_EQ(EditorFixture::readFile(mnt / "notes.BAK"), old);
}

}  // namespace
}  // namespace kavrin::instance
