// Keeping the unsaved text: what EditorInstance::UnsavedText gives while a run
// is cut off at any key (the in-memory console runs out of keys there, as a
// signal or a hang-up would cut it), and where the rescue file goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frontend/rescue_file.h"
#include "instance/faulty_files.h"
#include "support/editor_fixture.h"
#include "support/memory_console.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

struct CutCase {
  const char* name;
  const char* text;  // nullptr: no file
  const char* keys;  // the run is cut off after these
  // Holds nullopt when nothing should count as unsaved, which is not the same as an empty text.
  std::optional<std::string> unsaved;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

class UnsavedText : public ::testing::TestWithParam<CutCase> {};

TEST_P(UnsavedText, IsWhatASaveWouldWriteAndChangesNothing) {
  const CutCase& c = GetParam();
  EditorFixture f;
  if (c.text)
    f.load(c.text);
  else
    f.loadNoFile();
  // The exception is the cut itself: the script runs dry while the editor waits for a key, so what
  // follows looks at an editor stopped in the middle of an edit, a message or a prompt.
  EXPECT_THROW(f.run(c.keys, false), platform::KeyScriptExhausted);
  // Copied after the run and before the call, so a difference found below can only come from
  // UnsavedText.
  const std::vector<uint8_t> before(f.ws().bytes(), f.ws().bytes() + f.workspaceSize);
  EXPECT_EQ(f.ed.UnsavedText(), c.unsaved);
  EXPECT_EQ(std::memcmp(before.data(), f.ws().bytes(), before.size()), 0)
      << "the workspace was changed";
}

// In StoredLinesAndTheLineBeingEdited, "b<Enter>" splits off a line above "a", "c" makes the
// second line "ca", and <Up> returns to column 2 of the first, where "d" gives "bd". In the two
// cases with a waiting message or prompt, "yz" and "fi" go to that and must not show up in the
// text.
const CutCase kCutCases[] = {
    {"EditsOfTheCurrentLine", "one\r\ntwo\r\n", "<Down>XY", "one\r\nXYtwo\r\n"},
    {"NewFileNeverStored", nullptr, "abc", "abc"},
    {"TrailingBlanksGoAsWhenStored", nullptr, "ab   ", "ab"},
    {"TabWithoutItsFiller", nullptr, "a^P^Ib", "a\tb"},
    {"LastLineWithoutLineBreak", "one\r\ntwo", "^Q^CX", "one\r\ntwoX"},
    {"StoredLinesAndTheLineBeingEdited", "a\r\n", "b<Enter>c<Up>d", "bd\r\nca\r\n"},
    {"DeletedLine", "one\r\ntwo\r\nthree\r\n", "<Down>^Y", "one\r\nthree\r\n"},
    {"WhileAMessageWaitsForEsc", "x\r\n", "ab<Alt-X>yz", "abx\r\n"},
    {"WhileAPromptWaits", "x\r\n", "ab^Q^Ffi", "abx\r\n"},
    // The line above was left, the line below is loaded; neither was edited.
    {"LinesOnlyRestedOnKeepTheirBytes", "keep  \r\nab\r\nrest  \r\n", "<Down>X<Down>",
     "keep  \r\nXab\r\nrest  \r\n"},
    {"UnmodifiedGivesNothing", "one\r\n", "<Down><End>", std::nullopt},
};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(, UnsavedText, ::testing::ValuesIn(kCutCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(UnsavedTextAfterTheRun, SameBytesAsTheSave) {
  EditorFixture f;
  f.load("old\r\n");
  ASSERT_EQ(f.run("new<Enter>"), -1);
  // Has to be taken before Save, after which there is nothing unsaved left to compare with the
  // file.
  const std::optional<std::string> unsaved = f.ed.UnsavedText();
  ASSERT_EQ(f.ed.Save(false), 0);
  EXPECT_EQ(unsaved, EditorFixture::readFile(f.file()));
  EXPECT_EQ(f.ed.UnsavedText(), std::nullopt) << "saved: nothing left unsaved";
}

// Points HOME into the scratch directory for each test, so a rescue that falls back to the home
// directory lands where the test can check it.
class RescueFileTest : public ::testing::Test {
 protected:
  RescueFileTest() {
    const char* home = std::getenv("HOME");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    if (home) oldHome_ = home;
    setenv("HOME", (dir / "home").c_str(), 1);
    std::filesystem::create_directory(dir.path() / "home");
  }
  ~RescueFileTest() override {
    if (oldHome_)
      setenv("HOME", oldHome_->c_str(), 1);
    else
      unsetenv("HOME");
  }

  TempDir dir;
  // Empty when HOME was not set at all; the destructor then removes the variable instead of
  // setting it to an empty value.
  std::optional<std::string> oldHome_;
};

TEST_F(RescueFileTest, BesideTheFileWithSaveAppended) {
  const frontend::RescueFile r = frontend::writeRescueFile(dir / "notes.txt", "text\x1A");
  EXPECT_EQ(r.path, dir / "notes.txt.save");
  EXPECT_EQ(r.note, "");
  EXPECT_EQ(dir.read("notes.txt.save"), "text\x1A");
  struct stat st {};
  ASSERT_EQ(stat(r.path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the text may be private";
  // With an empty note the line ends at the path; otherwise the note follows in parentheses.
  EXPECT_EQ(frontend::rescueLine("The text", r), "The text is in " + r.path);
}

TEST_F(RescueFileTest, NeverOverAFileTheNextFreeNumberInstead) {
  dir.write("notes.txt.save", "older rescue");
  dir.write("notes.txt.save.1", "another");
  const frontend::RescueFile r = frontend::writeRescueFile(dir / "notes.txt", "new\x1A");
  EXPECT_EQ(r.path, dir / "notes.txt.save.2");
  // The note names the first choice that was taken, not the numbered one tried after it.
  EXPECT_EQ(r.note, "notes.txt.save exists");
  EXPECT_EQ(dir.read("notes.txt.save"), "older rescue");
  EXPECT_EQ(dir.read("notes.txt.save.1"), "another");
  EXPECT_EQ(dir.read("notes.txt.save.2"), "new\x1A");
  EXPECT_EQ(frontend::rescueLine("The text", r),
            "The text is in " + r.path + " (notes.txt.save exists)");
}

TEST_F(RescueFileTest, ADirectoryThatTakesNoFileSendsItHome) {
  // The directory "gone" is never created, so no file can be made beside the original; only the
  // last part of the name is carried over to the home directory.
  const frontend::RescueFile r = frontend::writeRescueFile(dir / "gone/notes.txt", "t\x1A");
  EXPECT_EQ(r.path, dir / "home/notes.txt.save");
  EXPECT_EQ(r.note, "no file could be made in " + (dir / "gone"));
  EXPECT_EQ(dir.read("home/notes.txt.save"), "t\x1A");
}

TEST_F(RescueFileTest, AFullDiskLeavesNoPartFileBehind) {
  FaultyFiles faulty;
  // Far less than the 12 bytes of the text, so the rescue fails both beside the file and at home,
  // and the empty path reports that.
  faulty.writeBudget = 3;
  // Declared after faulty, so it is destroyed first and the replacement ends while faulty still
  // exists.
  platform::ScopedFileService use(faulty);
  const frontend::RescueFile r = frontend::writeRescueFile(dir / "notes.txt", "longer text\x1A");
  EXPECT_EQ(r.path, "");
  EXPECT_FALSE(dir.exists("notes.txt.save"));
  EXPECT_FALSE(dir.exists("home/notes.txt.save"));
  EXPECT_EQ(frontend::rescueLine("The text", r), "The text could not be written to any file");
}

}  // namespace
}  // namespace kavrin::testing
