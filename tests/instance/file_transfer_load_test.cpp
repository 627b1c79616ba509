// Loading a file into the text area: results, the end-of-file cut and the
// size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/workspace.h"
#include "faulty_files.h"
#include "instance/editor_instance.h"
#include "support/editor_fixture.h"

namespace kavrin::instance {
namespace {

using kavrin::testing::EditorFixture;
using kavrin::testing::FaultyFiles;

// The one-element array that SetUp hands to Init. Its only entry is 0, so it names no key.
const uint8_t kNoKeys[1] = {0};

class LoadTest : public ::testing::Test {
 protected:
  // The assertion has to be fatal: googletest skips the test body after a fatal failure in SetUp,
  // so no test goes on to load into an instance whose Init did not return 0.
  void SetUp() override {
    ASSERT_EQ(fx.ed.Init(fx.console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, "", kNoKeys, nullptr),
              0);
  }
  // Writes the bytes to a real file and loads that file by its full path. The result code is
  // handed back unchecked, because some tests expect a refusal.
  uint16_t load(std::string_view bytes) {
    EditorFixture::writeFile(fx.file(), bytes);
    return fx.ed.Load(fx.file().string());
  }
  // Takes exactly textEnd bytes instead of stopping at a zero, so a ^Z or a zero kept inside the
  // text shows up in comparisons.
  std::string text() {
    return std::string(reinterpret_cast<char*>(fx.ed.text()), fx.params().textEnd.value());
  }
  EditorFixture fx;
};

struct CutCase {
  const char* what;
  std::string bytes;
  // The number of bytes expected to remain, which is also the offset where the closing zero must
  // stand.
  uint16_t textEnd;
};

// LoadTest already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class EndOfFileCut : public LoadTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(EndOfFileCut, CutsAtTheFirstMarkNearTheEnd) {
  const CutCase& c = GetParam();
  ASSERT_EQ(load(c.bytes), kLoaded);
  EXPECT_EQ(fx.params().textEnd.value(), c.textEnd);
  // Comparing with a prefix of the file's bytes works because the cases hold CR LF or no line
  // break. A lone LF is held as CR LF and would shift the offsets.
  EXPECT_EQ(text(), c.bytes.substr(0, c.textEnd));
  // The byte behind the text is zero even where the file had a mark: for "abc\r\n\x1A" offset 5
  // holds 0, not 0x1A.
  EXPECT_EQ(fx.ed.text()[c.textEnd], 0);
}

std::string xs(size_t n) {
  return std::string(n, 'x');
}

// The two 1000-byte cases pin the edge of the search. With 488 + 1 + 511 bytes the mark lies 512
// from the end and cuts at 488; with 487 + 1 + 512 it lies 513 from the end and all 1000 bytes
// stay. In the last case the file has 606 bytes, so the mark at 0 is out of reach and the one at
// 601, 5 from the end, cuts.
INSTANTIATE_TEST_SUITE_P(
    Load, EndOfFileCut,
    ::testing::Values(CutCase{"empty", "", 0}, CutCase{"no mark", "abc\r\n", 5},
                      CutCase{"mark at the end", "abc\r\n\x1A", 5},
                      CutCase{"several marks near the end",
                              xs(1000) + "\x1A"
                                         "b\x1A"
                                         "c",
                              1000},
                      CutCase{"mark exactly 512 from the end", xs(488) + "\x1A" + xs(511), 488},
                      CutCase{"mark 513 from the end stays", xs(487) + "\x1A" + xs(512), 1000},
                      CutCase{"early mark stays, late one cuts", "\x1A" + xs(600) + "\x1A" + "tail",
                              601}),
    [](const auto& info) {
      // googletest accepts only letters, digits and underscores in test names, so "mark at the
      // end" becomes mark_at_the_end. Two cases must not end up with the same name.
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(LoadTest, FileOfExactlyTheTextAreaLoads) {
  EXPECT_EQ(load(xs(engine::kTextLimit)), kLoaded);
  EXPECT_EQ(fx.params().textEnd.value(), engine::kTextLimit);
}

TEST_F(LoadTest, OneByteMoreIsTooLargeAndLeavesTheTextAsItWas) {
  ASSERT_EQ(load("abc"), kLoaded);
  // 64,381 is one above the limit of 64,380. The earlier "abc" must survive, so the refusal has to
  // come before the text area is overwritten.
  EXPECT_EQ(load(xs(64381)), kTooLarge);
  EXPECT_EQ(text(), "abc");
}

// The size is compared over its full width: a file of 4 GiB and 10 bytes
// must not pass as a 10-byte one.
TEST_F(LoadTest, HugeFileIsTooLarge) {
  int fd = ::open(fx.file().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Setting the length without writing leaves a hole, so the file needs hardly any disk space. The
  // braces make the shift happen in off_t, since 1 << 32 does not fit an int. Cut to 32 bits, the
  // length would read as 10.
  ASSERT_EQ(::ftruncate(fd, (off_t{1} << 32) + 10), 0);
  ::close(fd);
  EXPECT_EQ(fx.ed.Load(fx.file().string()), kTooLarge);
}

TEST_F(LoadTest, MissingFileStartsEmpty) {
  // A value other than 0 is planted first, so that the 0 expected below must come from Load and
  // cannot be left over from Init.
  fx.params().textEnd = engine::TextPos(7);
  EXPECT_EQ(fx.ed.Load("new.txt"), kNewFile);
  EXPECT_EQ(fx.params().textEnd.value(), 0);
  EXPECT_EQ(fx.ed.text()[0], 0);
  // The relative name is stored with its directory even though there is no file yet.
  EXPECT_STREQ(fx.params().fileName, (fx.dir() / "new.txt").c_str());
}

TEST_F(LoadTest, DirectoryCannotBeRead) {
  std::filesystem::create_directory(fx.dir() / "sub");
  // On Linux a directory can be opened for reading, so a successful open alone does not prove that
  // there is text to load.
  EXPECT_EQ(fx.ed.Load("sub"), kUnreadable);
}

TEST_F(LoadTest, FileThatRefusesOpeningIsNotShownEmpty) {
  EditorFixture::writeFile(fx.file(), "secret");
  FaultyFiles faulty;
  // Every open reports EACCES, whatever the path or flags. Removing permission bits would not do,
  // since root passes those checks.
  faulty.openFault = [](const std::string&, int) { return EACCES; };
  // Declared after the faulty service, so it is destroyed before the object it refers to.
  platform::ScopedFileService use(faulty);
  EXPECT_EQ(fx.ed.Load(fx.file().string()), kUnreadable);
}

TEST_F(LoadTest, ReadErrorIsNotShownAsText) {
  EditorFixture::writeFile(fx.file(), "text");
  FaultyFiles faulty;
  // The open still succeeds here, so the error first appears once Load is already reading.
  faulty.readErrno = EIO;
  platform::ScopedFileService use(faulty);
  EXPECT_EQ(fx.ed.Load(fx.file().string()), kUnreadable);
}

TEST_F(LoadTest, ReadOnlyFileLoadsItsText) {
  EditorFixture::writeFile(fx.file(), "kept");
  // Without the write bit an ordinary user could not open the file for writing; loading must not
  // need that.
  std::filesystem::permissions(fx.file(), std::filesystem::perms::owner_read);
  EXPECT_EQ(fx.ed.Load(fx.file().string()), kLoaded);
  EXPECT_EQ(text(), "kept");
}

// Only regular files are read: a device, a FIFO without a writer or a
// terminal would hang the editor or never end.
TEST_F(LoadTest, OnlyRegularFilesAreRead) {
  const std::string fifo = (fx.dir() / "pipe").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A terminal that nobody types on: reading it would wait forever.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  // Copied into a string at once, because ptsname returns a pointer to storage that a later call
  // may overwrite. The master stays open until the loop is done, so the terminal still exists when
  // Load looks at it.
  const std::string terminal = ::ptsname(master);
  for (const std::string& name : {std::string("/dev/null"), std::string("/dev/zero"),
                                  std::string("/dev/stdin"), terminal, fifo}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fx.ed.Load(name), kUnreadable);
    EXPECT_EQ(fx.ed.LoadProblem(), " (not a regular file)");
  }
  ::close(master);
}

// /proc reports a size of 0 for files that have text.
TEST_F(LoadTest, FileReportedEmptyIsReadToItsEnd) {
  // The name is a real file whose contents the kernel produces on reading; going by the reported
  // size would give an empty text.
  EXPECT_EQ(fx.ed.Load("/proc/self/status"), kLoaded);
  EXPECT_EQ(text().substr(0, 5), "Name:");
}

// Linux paths are often longer than the 71 characters a DOS path had.
TEST_F(LoadTest, LongNameIsKeptWhole) {
  std::filesystem::path deep = fx.dir();
  // Six directory names of 40 letters make 246 characters with their slashes, while each single
  // name stays below the usual limit of 255 bytes.
  for (int i = 0; i < 6; ++i) deep /= std::string(40, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  std::filesystem::path file = deep / "file name with blanks.txt";
  EditorFixture::writeFile(file, "deep");
  EXPECT_EQ(fx.ed.Load(file.string()), kLoaded);
  EXPECT_STREQ(fx.params().fileName, file.c_str());
  EXPECT_EQ(text(), "deep");
}

TEST_F(LoadTest, NameLongerThanTheBufferFails) {
  // The slash and kFileNameSize letters already exceed the buffer by one character, before a
  // closing zero is counted.
  std::string name = "/" + std::string(kFileNameSize, 'n');
  // Only a result above 1 is required; the test does not settle which one.
  EXPECT_GT(fx.ed.Load(name), 1);
}

}  // namespace
}  // namespace kavrin::instance
