// mayReplace foretells the save: for each kind of target it answers exactly
// as replaceContents then behaves, on real file systems (a read-only tmpfs
// mount stands for "cannot write", since the tests run as root).
#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_service.h"

namespace kavrin::platform {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* path;  // under the scratch directory; "ro/" is the read-only mount
  bool mayReplace;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class MayReplace : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/kavrin-replace-XXXXXX";
    dir_ = mkdtemp(templ);
    fs::create_directory(dir_ / "ro");
    std::ofstream(dir_ / "ro/notes.txt") << "old";
    std::ofstream(dir_ / "notes.txt") << "old";
    fs::create_directory(dir_ / "sub");
    fs::create_symlink(dir_ / "ro/notes.txt", dir_ / "link-to-ro");
    // The files made above stay visible under a read-only bind mount.
    if (::mount((dir_ / "ro").c_str(), (dir_ / "ro").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        ::mount(nullptr, (dir_ / "ro").c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                nullptr) != 0)
      skip_ = std::string("cannot make a read-only mount here: ") + std::strerror(errno);
  }
  void TearDown() override {
    ::umount2((dir_ / "ro").c_str(), MNT_DETACH);
    fs::remove_all(dir_);
  }

  fs::path dir_;
  std::string skip_;
};

TEST_P(MayReplace, AnswersAsTheSaveThenDoes) {
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  const Case& c = GetParam();
  const std::string path = c.path[0] == '/' ? std::string(c.path) : (dir_ / c.path).string();
  EXPECT_EQ(mayReplace(path), c.mayReplace);
  const std::string text = "new";
  const ReplaceResult saved =
      replaceContents(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), 3);
  EXPECT_EQ(saved != ReplaceResult::kCannotCreate, c.mayReplace) << "the save itself";
}

INSTANTIATE_TEST_SUITE_P(, MayReplace,
                         ::testing::Values(Case{"WritableFile", "notes.txt", true},
                                           Case{"NewFile", "new.txt", true},
                                           Case{"FileOnAReadOnlyMount", "ro/notes.txt", false},
                                           Case{"NewFileOnAReadOnlyMount", "ro/new.txt", false},
                                           Case{"LinkToAReadOnlyFile", "link-to-ro", false},
                                           Case{"Directory", "sub", false},
                                           Case{"NoSuchDirectory", "gone/new.txt", false},
                                           Case{"Device", "/dev/null", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Where the kernel refuses what no test here can make (an ACL of another
// user's, a network file system's own rule), the answer still follows it: the
// file service is asked, not the mode bits.
TEST(MayReplaceThroughTheFileService, FollowsItWhereTheKernelRefuses) {
  struct Refusing : PosixFileService {
    int refused;  // the mode asked for that is refused
    explicit Refusing(int mode) : refused(mode) {}
    int access(const std::string& path, int mode) override {
      if (mode == refused) {
        errno = EACCES;
        return -1;
      }
      return PosixFileService::access(path, mode);
    }
  };
  char templ[] = "/tmp/kavrin-replace-XXXXXX";
  const fs::path dir = mkdtemp(templ);
  std::ofstream(dir / "notes.txt") << "old";
  const struct {
    int refused;
    const char* path;
  } cases[] = {{W_OK, "notes.txt"}, {W_OK | X_OK, "new.txt"}};
  for (const auto& c : cases) {
    Refusing service(c.refused);
    ScopedFileService use(service);
    EXPECT_FALSE(mayReplace((dir / c.path).string())) << c.path;
  }
  EXPECT_TRUE(mayReplace((dir / "notes.txt").string())) << "with the system's own answer";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kavrin::platform
