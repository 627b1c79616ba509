// Writing the block to a file, reading a file in as the block (regular files
// only), and printing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>

#include "engine/text/text_store.h"
#include "platform/file_service.h"
#include "platform/printer.h"
#include "support/editor_fixture.h"
#include "support/other_user.h"

namespace kavrin::engine {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::EditorFixture;

void mark(EditorFixture& f, int begin, int end, int cursor) {
  f.params().blockBegin = TextPos(begin);
  f.params().blockEnd = TextPos(end);
  f.params().cursorOffset = static_cast<uint16_t>(cursor);
  f.params().modeFlags |= mode::kBlockShown;
}

// Goes to a text offset as a command would (storing the current line).
void goTo(EditorFixture& f, int offset) {
  f.console.then(
      [&f, offset] { gotoTextPos(f.ws(), static_cast<TextPos>(f.ws().textStart() + offset)); });
  f.console.type("<F2>");
}

// Checks the message row when the engine next asks for a key.
void expectMessage(EditorFixture& f, std::string want) {
  f.console.then([&f, want] { EXPECT_EQ(f.rows(0, 0), want); });
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The names in the test directory other than the edited file.
std::vector<std::string> strayFiles(const EditorFixture& f) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(f.dir()))
    if (e.path().filename() != "text.txt") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kText = crlf("ab\ncd\nef\n");  // a0 b1 c4 d5 e8 f9

TEST(BlockFiles, AWrittenBlockReadBackGivesTheSameBytes) {
  EditorFixture f;
  f.load(kText + "\x1A");
  mark(f, 1, 5, 0);  // "b\r\nc": ends inside a line
  f.console.type("^KWblk<Enter>");
  goTo(f, 9);
  f.run("^KR<Enter>");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "blk"), "b\r\nc\x1A")
      << "no line end added; one mark, as the edited file has";
  EXPECT_EQ(f.text(), crlf("ab\ncd\neb\ncf\n"));
  EXPECT_EQ(f.params().blockBegin.value(), 9) << "the inserted text is the block";
  EXPECT_EQ(f.params().blockEnd.value(), 13);
  EXPECT_TRUE(f.params().modeFlags & mode::kBlockShown);
  EXPECT_EQ(f.params().cursorOffset, 9) << "the cursor on the first inserted character";
  EXPECT_TRUE(f.ed.IsModified());
}

// A block that would be read back cut short at its own ^Z is written only
// when answered so.
TEST(BlockFiles, ABlockThatWouldBeReadBackCutShortIsWrittenOnlyWhenAnsweredYes) {
  for (const bool yes : {false, true}) {
    EditorFixture f;
    // The ^Z far enough from the end of the edited file to be text.
    f.load(
        crlf("a\x1A"
             "b\n" +
             std::string(600, 'x') + "\n"));
    mark(f, 0, 3, 0);
    f.console.type("^KWblk<Enter>");
    expectMessage(f, "A ^Z near its end cuts the block when read back. Write it (Y/N)?");
    f.run(yes ? "y" : "n");
    EXPECT_EQ(fs::exists(f.dir() / "blk"), yes);
    if (yes) {
      EXPECT_EQ(EditorFixture::readFile(f.dir() / "blk"),
                "a\x1A"
                "b");
    }
  }
}

TEST(BlockFiles, WritingLeavesTheTextAsItWas) {
  EditorFixture f;
  f.load(kText);
  mark(f, 4, 9, 0);
  f.run("^KWblk<Enter>");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "blk"), "cd\r\ne");
  EXPECT_EQ(f.text(), kText);
  EXPECT_FALSE(f.ed.IsModified());
}

TEST(BlockFiles, WritingWithTheCursorBeyondALineEndInsideTheBlockKeepsItsBlanks) {
  EditorFixture f;
  f.load(kText);
  mark(f, 0, 9, 6);  // the cursor at the end of "cd"
  f.run("<Right><Right>^KWblk<Enter>");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "blk"), "ab\r\ncd  \r\ne");
}

TEST(BlockFiles, AHiddenOrEmptyBlockIsNotWrittenAndNothingIsAsked) {
  for (bool shown : {false, true}) {
    EditorFixture f;
    f.load(kText);
    mark(f, 4, shown ? 4 : 9, 0);
    if (!shown) f.params().modeFlags &= static_cast<uint16_t>(~mode::kBlockShown);
    f.run("^KW");  // no prompt: the next keys are the quit
    EXPECT_TRUE(strayFiles(f).empty());
  }
}

TEST(BlockFiles, AnExistingFileIsReplacedOnlyWhenAnsweredYes) {
  EditorFixture f;
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "old", "OLD");
  mark(f, 0, 2, 0);
  std::string path = upper((f.dir() / "old").string());
  f.console.type("^KWold<Enter>");
  expectMessage(f, "Overwrite old " + path + " (Y/N)?");
  f.console.type("n");
  f.console.then([&] {
    EXPECT_EQ(EditorFixture::readFile(f.dir() / "old"), "OLD");
    EXPECT_EQ(f.rows(0, 0), "Write block to file: old") << "the same name is offered again";
  });
  f.console.type("<Enter>y");
  f.run("");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "old"), "ab");
  EXPECT_EQ(strayFiles(f), std::vector<std::string>{"old"}) << "no temporary file is left";
}

TEST(BlockFiles, ReplacingAFileKeepsItsModeAndWritesThroughALink) {
  EditorFixture f;
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "real", "OLD");
  fs::permissions(f.dir() / "real", fs::perms(0640));
  fs::create_symlink("real", f.dir() / "link");
  mark(f, 0, 2, 0);
  f.console.type("^KWlink<Enter>");
  // The question names the file written over.
  expectMessage(f, "Overwrite old " + upper((f.dir() / "real").string()) + " (Y/N)?");
  f.run("y");
  EXPECT_TRUE(fs::is_symlink(f.dir() / "link"));
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "real"), "ab");
  EXPECT_EQ(fs::status(f.dir() / "real").permissions() & fs::perms::all, fs::perms(0640));
}

// A link another user planted in a sticky directory, leading to a file of
// the editing user: the kernel would not follow it for the editor, and
// neither does WriteBlock.
TEST(BlockFiles, ALinkAnotherUserPlantedInAStickyDirectoryIsNotFollowed) {
  testing::ProtectedSymlinks rule;
  if (!rule.on()) GTEST_SKIP() << "fs.protected_symlinks cannot be set here";
  EditorFixture f;
  f.load(kText);
  fs::permissions(f.dir(), fs::perms(01777));
  fs::create_directory(f.dir() / "mine");
  EditorFixture::writeFile(f.dir() / "mine/victim", "MINE");
  if (!testing::linkAsUser(testing::kOtherUser, f.dir() / "mine/victim", f.dir() / "blk"))
    GTEST_SKIP() << "cannot act as another user here";
  mark(f, 0, 2, 0);
  f.console.type("^KWblk<Enter>");
  expectMessage(f, "Overwrite old " + upper((f.dir() / "blk").string()) + " (Y/N)?");
  f.console.type("y");
  expectMessage(f, "Unable to create " + upper((f.dir() / "blk").string()) + ". Press <ESC>");
  f.run("<Esc>ok<Enter>");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "mine/victim"), "MINE");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "ok"), "ab");
  EXPECT_TRUE(fs::is_symlink(f.dir() / "blk"));
}

TEST(BlockFiles, AFileThatCannotBeCreatedIsReportedAndTheNameAskedAgain) {
  EditorFixture f;
  f.load(kText);
  mark(f, 0, 2, 0);
  f.console.type("^KWnodir/x<Enter>");
  expectMessage(f, "Unable to create " + upper((f.dir() / "nodir/x").string()) + ". Press <ESC>");
  f.console.type("<Esc>");
  expectMessage(f, "Write block to file: nodir/x");
  f.run("ok<Enter>");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "ok"), "ab");
}

// A pipe nobody reads fails at once, as a file that cannot be made does,
// and stays a pipe; the editor never waits for a reader.
TEST(BlockFiles, APipeWithoutAReaderIsReportedAndNeverWaitedFor) {
  EditorFixture f;
  f.load(kText);
  mark(f, 0, 2, 0);
  ASSERT_EQ(::mkfifo((f.dir() / "pipe").c_str(), 0600), 0);
  f.console.type("^KWpipe<Enter>y");
  expectMessage(f, "Unable to create " + upper((f.dir() / "pipe").string()) + ". Press <ESC>");
  f.console.type("<Esc>");
  f.run("ok<Enter>");
  EXPECT_TRUE(fs::is_fifo(f.dir() / "pipe"));
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "ok"), "ab");
}

// A file service whose disk holds only `room` more bytes.
class FullDisk : public platform::PosixFileService {
 public:
  explicit FullDisk(size_t room) : room_(room) {}
  ssize_t write(int fd, const void* buf, size_t count) override {
    if (fd <= 2) return PosixFileService::write(fd, buf, count);
    if (room_ == 0) {
      errno = ENOSPC;
      return -1;
    }
    size_t n = std::min(count, room_);
    room_ -= n;
    return PosixFileService::write(fd, buf, n);
  }

 private:
  size_t room_;
};

TEST(BlockFiles, ADiskThatFillsUpLeavesNoPartialFileAndKeepsAnOldOne) {
  struct {
    size_t room;
    bool written;
  } cases[] = {{0, false}, {2, false}, {3, true}, {4, true}};  // block of 3, then the 1A
  for (const auto& c : cases) {
    for (bool existed : {false, true}) {
      EditorFixture f;
      f.load(kText + "\x1A");  // block files get the mark too
      if (existed) EditorFixture::writeFile(f.dir() / "out", "OLD");
      mark(f, 0, 3, 0);
      FullDisk disk(c.room);
      platform::ScopedFileService scoped(disk);
      f.console.type(existed ? "^KWout<Enter>y" : "^KWout<Enter>");
      if (!c.written) {
        expectMessage(f, "Disk full. Press <ESC>");
        f.console.type("<Esc>");
      }
      f.run("");
      std::string want = c.written ? std::string("ab\r\x1A").substr(0, std::min<size_t>(c.room, 4))
                                   : (existed ? "OLD" : "");
      if (!c.written && !existed) {
        EXPECT_FALSE(fs::exists(f.dir() / "out")) << "room " << c.room;
      } else {
        EXPECT_EQ(EditorFixture::readFile(f.dir() / "out"), want) << "room " << c.room;
      }
      const bool left = c.written || existed;
      EXPECT_EQ(strayFiles(f), left ? std::vector<std::string>{"out"} : std::vector<std::string>{})
          << "no temporary file is left; room " << c.room;
      EXPECT_EQ(f.text(), kText);
    }
  }
}

TEST(BlockFiles, AStandardStreamGetsTheBlockAloneAndIsNeverReplaced) {
  for (const char* name : {"/dev/stdout", "/proc/self/fd/1"}) {
    EditorFixture f;
    f.load(kText);
    mark(f, 0, 4, 0);
    fs::path captured = f.dir() / "captured";
    fflush(stdout);
    int saved = dup(1);
    int out = open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    close(out);
    f.run(std::string("^KW") + name + "<Enter>y");
    dup2(saved, 1);
    close(saved);
    EXPECT_EQ(EditorFixture::readFile(captured), "ab\r\n") << name;
    EXPECT_TRUE(fs::exists("/dev/stdout"));
  }
}

TEST(BlockFiles, ReadingStopsAtTheFirstEndOfFileMark) {
  EditorFixture f;
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "in", std::string("12\x1A"
                                                       "34\x1A",
                                                       6));
  f.params().cursorOffset = 1;
  f.run("^KRin<Enter>");
  EXPECT_EQ(f.text(), crlf("a12b\ncd\nef\n"));
  EXPECT_EQ(f.params().blockBegin.value(), 1);
  EXPECT_EQ(f.params().blockEnd.value(), 3);
}

TEST(BlockFiles, ReadingWithTheCursorBeyondALineEndInsertsInTheCursorsColumn) {
  EditorFixture f;
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "in", "XY");
  f.params().cursorOffset = 6;
  f.run("<Right><Right>^KRin<Enter>");
  EXPECT_EQ(f.text(), crlf("ab\ncd  XY\nef\n"));
  EXPECT_EQ(f.params().blockBegin.value(), 8);
  EXPECT_EQ(f.params().blockEnd.value(), 10);
}

// A file of `size` bytes in short lines.
std::string fileOfSize(size_t size) {
  std::string s;
  while (s.size() + 9 <= size) s += "0123456\r\n";
  s += std::string(size - s.size(), 'x');
  return s;
}

TEST(BlockFiles, AFileMustLeave500BytesFreeToBeRead) {
  for (int less : {0, 1}) {
    EditorFixture f;
    f.workspaceSize = kTextAreaStart + 1 + 3000;
    f.load(kText);
    // All the free space but 500 bytes, with the run's final CR counted.
    int room = f.params().spaceEnd - (f.params().textEnd + 1) - 500;
    std::string data = fileOfSize(static_cast<size_t>(room - less));
    EditorFixture::writeFile(f.dir() / "in", data);
    f.console.type("^KRin<Enter>");
    if (less == 0) {
      expectMessage(f, "ERROR: Out of space. Press <ESC>");
      f.console.type("<Esc>");
    }
    f.run("");
    if (less == 0) {
      EXPECT_EQ(f.text(), kText) << "the room is given back";
    } else {
      EXPECT_EQ(f.text(), data + kText);
      EXPECT_EQ(f.params().blockEnd.value(), room - 1);
    }
  }
}

TEST(BlockFiles, ReadingWithNoMoreThan500BytesFreeIsOutOfSpace) {
  EditorFixture f;
  f.workspaceSize = static_cast<uint16_t>(kTextAreaStart + 1 + kText.size() + 1 + 500);
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "in", "X");
  f.console.type("^KRin<Enter>");
  expectMessage(f, "ERROR: Out of space. Press <ESC>");
  f.run("<Esc>");
  EXPECT_EQ(f.text(), kText);
}

TEST(BlockFiles, AMissingFileIsReportedAndTheNameAskedAgain) {
  EditorFixture f;
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "there", "T");
  f.console.type("^KRmissing<Enter>");
  expectMessage(f, "File " + upper((f.dir() / "missing").string()) + " not found. Press <ESC>");
  f.run("<Esc>there<Enter>");
  EXPECT_EQ(f.text(), "T" + kText);
}

// A control byte typed into the name (^P then the key) is part of it: the
// name is not cut there, and messages show the byte as its glyph without
// ringing the bell.
TEST(BlockFiles, AControlByteInTheNameIsKeptAndShownAsItsGlyph) {
  EditorFixture f;
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "a\ab", "T");
  f.console.type("^KRx^P^Gy<Enter>");
  expectMessage(f, "File " + upper((f.dir() / "x\ay").string()) + " not found. Press <ESC>");
  f.run("<Esc>a^P^Gb<Enter>");
  EXPECT_EQ(f.text(), "T" + kText);
  EXPECT_EQ(f.console.bells(), 0);
}

// A name is typed in PC bytes: one from 80h up names the file by its
// character in UTF-8, and messages show it as typed.
TEST(BlockFiles, ACharacterBeyondAsciiInTheNameIsItsUtf8) {
  EditorFixture f;
  f.load(kText);
  EditorFixture::writeFile(f.dir() / "caf\xC3\xA9", "old");
  mark(f, 0, 2, 0);
  f.console.type("^KWcaf<x82><Enter>");
  expectMessage(f, "Overwrite old " + upper(f.dir().string()) + "/CAF\x82 (Y/N)?");
  f.run("y");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "caf\xC3\xA9"), "ab");
  EXPECT_EQ(strayFiles(f), std::vector<std::string>{"caf\xC3\xA9"});
}

TEST(BlockFiles, AReadErrorLeavesTheTextAsItWas) {
  EditorFixture f;
  f.load(kText);
  fs::create_directory(f.dir() / "adir");
  f.params().cursorOffset = 6;
  f.console.type("<Right><Right>^KRadir<Enter>");
  expectMessage(f, "Error reading file " + upper((f.dir() / "adir").string()) + ". Press <ESC>");
  f.run("<Esc>");
  EXPECT_EQ(f.text(), kText);
}

TEST(BlockFiles, NamesAreTakenAsTypedWithTheDefaultExtensionAddedWhenTheyHaveNone) {
  struct {
    std::string typed;
    std::string file;  // relative to the test directory
  } cases[] = {
      {"Blk", "Blk.Ext"},                // case kept, extension added
      {"a.b", "a.b"},                    // has one
      {"my file;1+", "my file;1+.Ext"},  // blanks and punctuation are ordinary
      {"sub/x", "sub/x.Ext"},
      {"", ""},  // the absolute form, filled in below
  };
  for (auto& c : cases) {
    EditorFixture f;
    f.extension = ".Ext";
    f.load(kText);
    fs::create_directory(f.dir() / "sub");
    if (c.typed.empty()) {
      c.typed = (f.dir() / "abs").string();
      c.file = "abs.Ext";
    }
    mark(f, 0, 2, 0);
    f.run("^KW" + c.typed + "<Enter>");
    EXPECT_EQ(EditorFixture::readFile(f.dir() / c.file), "ab") << c.typed;
  }
}

TEST(BlockFiles, APathTooLongToHoldIsRefusedAndTheNameAskedAgain) {
  EditorFixture f;
  f.load(kText);
  mark(f, 0, 2, 0);
  // The path holds 63 bytes and the NUL: a name that does not fit even
  // without the directory is refused (40 PC characters "é", 80 bytes in the
  // UTF-8 of a Linux name).
  const std::string tooLong(40, '\x82');
  const std::string fits(40, 'f');
  f.console.type("^KW" + tooLong + "<Enter>");
  expectMessage(f, "File name too long. Press <ESC>");
  f.console.type("<Esc>");
  expectMessage(f, "Write block to file: " + tooLong);
  f.run(fits + "<Enter>");
  EXPECT_EQ(strayFiles(f), std::vector<std::string>{fits});
}

// Under a current directory too deep for the whole path, a name is kept as
// typed: it names the same file there, and messages show it so.
TEST(BlockFiles, UnderADeepDirectoryTheNameIsKeptAsTyped) {
  EditorFixture f;
  f.load(kText);
  mark(f, 0, 2, 0);
  const fs::path deep = f.dir() / std::string(70, 'd');
  fs::create_directory(deep);
  const fs::path before = fs::current_path();
  fs::current_path(deep);
  f.console.type("^KWblock<Enter>");
  f.console.type("^KWblock<Enter>");
  expectMessage(f, "Overwrite old BLOCK (Y/N)?");
  f.run("Y");
  fs::current_path(before);
  EXPECT_EQ(EditorFixture::readFile(deep / "block"), "ab");
}

TEST(BlockFiles, AnEmptyNameEndsTheCommand) {
  EditorFixture f;
  f.load(kText);
  mark(f, 0, 2, 0);
  f.run("^KW<Enter>^KR<Enter>");
  EXPECT_TRUE(strayFiles(f).empty());
  EXPECT_EQ(f.text(), kText);
  EXPECT_FALSE(f.ed.IsModified());
}

class Printing : public ::testing::Test {
 protected:
  void SetUp() override {
    f.load(kText);
    out = f.dir() / "printer";
    platform::setPrinterTarget(out.string());
  }
  void TearDown() override { platform::setPrinterTarget(""); }
  std::string printed() { return EditorFixture::readFile(out); }
  EditorFixture f;
  fs::path out;
};

TEST_F(Printing, TheBlockOrWithoutOneTheWholeTextGoesToThePrinterUnchanged) {
  mark(f, 1, 5, 0);
  f.console.type("^KP");
  f.console.then([&] { EXPECT_EQ(printed(), "b\r\nc"); });
  f.console.then([&] { f.ws().modeFlags() &= static_cast<uint16_t>(~mode::kBlockShown); });
  f.console.type("<F2>^KP");  // hidden: the whole text, its final CR included
  f.console.then([] {});
  f.run("");
  EXPECT_EQ(printed(), "b\r\nc" + kText + "\r");
  EXPECT_EQ(f.text(), kText);
  EXPECT_EQ(f.params().blockBegin.value(), 1);
  EXPECT_EQ(f.params().cursorOffset, 0);
}

TEST_F(Printing, AKeyStopsPrintingAndIsUsedUp) {
  f.run("^KPx");
  EXPECT_EQ(printed(), "a") << "stopped after the byte being sent";
  EXPECT_EQ(f.text(), kText) << "the key was used up";
}

TEST_F(Printing, WithoutAPrinterAMessageIsShown) {
  platform::setPrinterTarget("");
  const char* path = getenv("PATH");
  std::string oldPath = path ? path : "";
  setenv("PATH", (f.dir() / "nowhere").c_str(), 1);
  f.console.type("^KP");
  expectMessage(f, "No printer available. Press <ESC>");
  f.run("<Esc>");
  setenv("PATH", oldPath.c_str(), 1);
}

// A FIFO without a writer, or a terminal, would block a read forever.
TEST(ReadBlock, ReadsRegularFilesOnly) {
  for (const std::string& name :
       {std::string("pipe"), std::string("/dev/stdin"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    EditorFixture f;
    if (name == "pipe") {
      ASSERT_EQ(::mkfifo((f.dir() / name).c_str(), 0600), 0);
    }
    f.load("ab\r\n");
    std::string shown = name[0] == '/' ? name : (f.dir() / name).string();
    for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    f.console.type("^KR" + name + "<Enter>");
    f.console.then(
        [&f, shown] { EXPECT_EQ(f.rows(0, 0), "Error reading file " + shown + ". Press <ESC>"); });
    f.run("<Esc>");
    EXPECT_EQ(f.text(), "ab\r\n");
  }
}

}  // namespace
}  // namespace kavrin::engine
