// Name normalisation and backup names.
#include "instance/file_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "faulty_files.h"
#include "instance/editor_instance.h"
#include "support/editor_fixture.h"

namespace kavrin::instance {
namespace {

struct NameCase {
  const char* name;
  const char* extension;
  const char* expected;  // "@" stands for the current directory
};

// A fresh fixture is built for each case, so a name is resolved in the directory that this case's
// fixture has made current.
class NormaliseNameTest : public ::testing::TestWithParam<NameCase> {
 protected:
  kavrin::testing::EditorFixture fx;
};

TEST_P(NormaliseNameTest, BuildsTheFullName) {
  const NameCase& c = GetParam();
  std::string expected = c.expected;
  // The current directory is known only at run time, so "@" is replaced here: "@/notes.TXT"
  // becomes that directory followed by "/notes.TXT".
  if (expected[0] == '@') expected = std::filesystem::current_path().string() + expected.substr(1);
  EXPECT_EQ(NormaliseName(c.name, c.extension), expected);
}

// The last case shows that a leading dot counts as an extension here, so ".profile" gets no
// ".TXT". BackupName reads the same dot as part of the name.
INSTANTIATE_TEST_SUITE_P(
    Names, NormaliseNameTest,
    ::testing::Values(NameCase{"notes", ".TXT", "@/notes.TXT"},
                      NameCase{"notes.md", ".TXT", "@/notes.md"}, NameCase{"notes", "", "@/notes"},
                      // Blanks and the punctuation DOS stopped at are ordinary in Linux names.
                      NameCase{"my notes+v2;[1]=a,b|c", ".TXT", "@/my notes+v2;[1]=a,b|c.TXT"},
                      NameCase{"sub/dir/File.c", ".TXT", "@/sub/dir/File.c"},
                      // Case is kept: upper-casing would open another file.
                      NameCase{"MiXed", "", "@/MiXed"},
                      NameCase{"/abs/path/file", ".TXT", "/abs/path/file.TXT"},
                      // A dot in a directory name is no extension.
                      NameCase{"/abs/dir.x/file", ".TXT", "/abs/dir.x/file.TXT"},
                      // Control characters are ordinary in Linux names too.
                      NameCase{"report\n.txt", ".TXT", "@/report\n.txt"},
                      NameCase{"bell\a\x1b[2J", ".TXT", "@/bell\a\x1b[2J.TXT"},
                      NameCase{".profile", ".TXT", "@/.profile"}));

TEST(NormaliseName, RootDirectoryGetsNoSecondSlash) {
  kavrin::testing::EditorFixture fx;  // gives the directory back afterwards
  // The root directory already ends in a slash, so joining it to the name with another one would
  // give "//etc/x.conf".
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(NormaliseName("etc/x.conf", ""), "/etc/x.conf");
}

TEST(NormaliseName, WithoutACurrentDirectoryTheNameStaysRelative) {
  kavrin::testing::FaultyFiles faulty;
  faulty.noCurrentDirectory = true;
  // The replacement lasts until the end of this scope. It refers to the object above, which must
  // therefore be declared first and outlive it.
  platform::ScopedFileService use(faulty);
  EXPECT_EQ(NormaliseName("notes", ".TXT"), "notes.TXT");
}

TEST(NormaliseName, LoadAddsTheInstancesExtensionCutToSevenCharacters) {
  kavrin::testing::EditorFixture fx;
  fx.extension = ".ABCDEFGHIJ";
  fx.init();
  // ".ABCDEFGHIJ" has eleven characters. The dot counts among the seven kept, which leaves six
  // letters.
  EXPECT_EQ(fx.ed.defaultExtension(), ".ABCDEF");
  EXPECT_EQ(fx.ed.Load("x"), kNewFile);
  EXPECT_EQ(std::string(fx.params().fileName), (fx.dir() / "x.ABCDEF").string());
}

struct BackupCase {
  const char* name;
  const char* expected;
};

class BackupNameTest : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupNameTest, ReplacesOrAddsTheExtension) {
  EXPECT_EQ(BackupName(GetParam().name), GetParam().expected);
}

// Only the last dot of the last path component is replaced, so "A.B.C" gives "A.B.BAK", and a dot
// with nothing behind it is replaced too. A component's leading dot belongs to the name, so
// ".profile" is added to while ".config.old" loses ".old". "x.BAK" maps to itself, a case that a
// save must recognise before it makes a backup.
INSTANTIATE_TEST_SUITE_P(Names, BackupNameTest,
                         ::testing::Values(BackupCase{"notes.txt", "notes.BAK"},
                                           BackupCase{"notes", "notes.BAK"},
                                           BackupCase{"A.B.C", "A.B.BAK"},
                                           BackupCase{"FOO.", "FOO.BAK"},
                                           BackupCase{"/dir.x/foo", "/dir.x/foo.BAK"},
                                           BackupCase{"/dir.x/foo.c", "/dir.x/foo.BAK"},
                                           BackupCase{".profile", ".profile.BAK"},
                                           BackupCase{"/home/u/.bashrc", "/home/u/.bashrc.BAK"},
                                           BackupCase{"/home/u/.config.old", "/home/u/.config.BAK"},
                                           BackupCase{"x.BAK", "x.BAK"}));

}  // namespace
}  // namespace kavrin::instance
