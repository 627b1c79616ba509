// A file whose changes cannot be saved is said so on the message row at start,
// until the first key, rather than found out at the exit dialogue. A
// read-only bind mount makes the condition for real, since the tests run as
// root.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kReadOnly = "Read-only: changes cannot be saved to this file";

struct Case {
  const char* name;
  const char* file;  // "ro/" is under the read-only mount
  bool readOnly;
  const char* firstRow;         // the text's first row
  const char* formNotice = "";  // how the file's form is kept, said after it
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class ReadOnlyNotice : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    fs::create_directory(dir.path() / "ro");
    dir.write("ro/notes.txt", "kept\r\n");
    dir.write("notes.txt", "kept\r\n");
    dir.write("ro/lf.txt", "kept\n");
    ro_ = dir.path() / "ro";
    if (::mount(ro_.c_str(), ro_.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, ro_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      skip_ = std::string("cannot make a read-only mount here: ") + std::strerror(errno);
  }
  void TearDown() override { ::umount2(ro_.c_str(), MNT_DETACH); }

  TempDir dir;
  fs::path ro_;
  std::string skip_;
};

TEST_P(ReadOnlyNotice, StandsUntilTheFirstKey) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  const Case& c = GetParam();
  PtySession s({.program = KAVRIN_BINARY, .args = {c.file}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine; })) << s.dump();
  if (c.readOnly) {
    EXPECT_TRUE(s.waitForText(kReadOnly + c.formNotice)) << s.dump();
    EXPECT_EQ(s.row(2), c.firstRow);
    s.sendKeys("<End>");
    EXPECT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 1") != std::string::npos; }))
        << "the status row comes back: " << s.dump();
  } else {
    EXPECT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 1") != std::string::npos; }));
    EXPECT_EQ(s.flowText().find("Read-only"), std::string::npos) << s.dump();
  }
  s.sendKeys("^K^D");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(
    , ReadOnlyNotice,
    ::testing::Values(Case{"WritableFile", "notes.txt", false, "kept"},
                      Case{"FileOnAReadOnlyMount", "ro/notes.txt", true, "kept"},
                      Case{"NewFileInAReadOnlyDirectory", "ro/new.txt", true, ""},
                      Case{"LfFileOnAReadOnlyMount", "ro/lf.txt", true, "kept",
                           ". LF line ends and UTF-8 kept"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kavrin::testing
