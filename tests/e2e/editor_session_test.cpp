// The front end's session with the real editor on the in-memory console: help
// line, load, the run and what the dialogue saves.
#include "frontend/editor_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instance/editor_instance.h"
#include "platform/text_console.h"
#include "support/memory_console.h"
#include "support/screen_grid.h"
#include "support/temp_dir.h"

namespace kavrin::frontend {
namespace {

// The help line with the default key tables, in PC bytes (18h..1Bh are the
// four arrows).
const std::string kHelpLine =
    "KAVRIN: \x18\x19\x1A\x1B PgUp/Dn  ^K^D=Quit/Save, ^QF=Find ^QA=Find/Replace (like Tobrinax)";

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class EditorSessionTest : public ::testing::Test {
 protected:
  int run(const std::string& name) { return runEditorSession(con, editor, dir / name); }
  std::string screenRow(int r) const { return trimmed(mem.screen().rowText(r - 1)); }
  // True when the text stands on the screen, also when it wraps from one row
  // into the next.
  bool screenHas(std::string_view text) const {
    std::string all;
    for (int r = 0; r < 25; ++r) all += mem.screen().rowText(r);
    return all.find(text) != std::string::npos;
  }
  std::string dump() const {
    std::string s;
    for (int r = 1; r <= 25; ++r) s += screenRow(r) + "\n";
    return s;
  }

  kavrin::testing::TempDir dir;
  platform::MemoryConsole mem;
  platform::TextConsole con{mem};
  instance::EditorInstance editor;
};

TEST_F(EditorSessionTest, HelpLineStaysOnRow25WhileTheEditorRuns) {
  dir.write("notes.txt", "hello\r\n");
  std::string helpRow;
  std::vector<std::string> helpAttrs;  // at each look; R: reversed, 70
  auto look = [&] {
    helpRow = mem.screen().rowText(24);
    helpAttrs.push_back(testing::attrRows(mem.screen(), 24, 24, {{{0x70, 'R'}}, '?'}));
  };
  mem.then(look);
  mem.type("abc<Down><Down>");
  mem.then(look);
  mem.type("^K^Dn");
  EXPECT_EQ(run("notes.txt"), 0);
  EXPECT_EQ(helpRow, kHelpLine + " ");
  EXPECT_EQ(helpAttrs, std::vector<std::string>(2, std::string(80, 'R')));
  EXPECT_EQ(dir.read("notes.txt"), "hello\r\n");
}

// The status row and the help line at a width, as literal rows: the status
// fields keep their places and order, a long name keeps its end, the help
// line is cut at the width and both fill the row with nothing past its edge.
struct WidthRows {
  int cols;
  std::string status, help;  // trailing blanks dropped
};

void PrintTo(const WidthRows& c, std::ostream* os) {
  *os << c.cols << " columns";
}

class EditorSessionWidths : public EditorSessionTest,
                            public ::testing::WithParamInterface<WidthRows> {};

TEST_P(EditorSessionWidths, StatusRowAndHelpLine) {
  const WidthRows& c = GetParam();
  mem.screen().setSize(c.cols, 25);
  dir.write("a-rather-long-file-name.txt", "hello\r\n");
  std::string status, help;
  mem.type("^Q^I^O^T");  // Indent and Tab on too
  mem.then([&] {
    status = screenRow(1);
    help = screenRow(25);
  });
  mem.type("^K^D");
  EXPECT_EQ(run("a-rather-long-file-name.txt"), 0);
  EXPECT_EQ(status, c.status);
  EXPECT_EQ(help, c.help);
}

const std::string kFields = "      Line 1    Col 1   Insert Indent Tab ";
const std::string kWholeName = kFields + "A-RATHER-LONG-FILE-NAME.TXT";

INSTANTIATE_TEST_SUITE_P(
    , EditorSessionWidths,
    ::testing::Values(
        WidthRows{40, "      Line 1    Col 1   Insert Indent",
                  "KAVRIN: \x18\x19\x1A\x1B PgUp/Dn  ^K^D=Quit/Save, ^"},
        WidthRows{60, kFields + "LONG-FILE-NAME.TXT",
                  "KAVRIN: \x18\x19\x1A\x1B PgUp/Dn  ^K^D=Quit/Save, ^QF=Find ^QA=Find/Rep"},
        WidthRows{80, kWholeName, kHelpLine}, WidthRows{132, kWholeName, kHelpLine},
        WidthRows{248, kWholeName, kHelpLine}),
    [](const auto& info) { return std::to_string(info.param.cols) + "Columns"; });

struct SaveCase {
  const char* name;
  const char* before;  // nullptr: no file
  const char* keys;
  const char* after;   // the file's bytes afterwards
  const char* backup;  // the .BAK file's bytes; nullptr: none
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

class EditorSessionSaves : public EditorSessionTest,
                           public ::testing::WithParamInterface<SaveCase> {};

TEST_P(EditorSessionSaves, FileAndBackupAsAnswered) {
  const SaveCase& c = GetParam();
  if (c.before) dir.write("notes.txt", c.before);
  mem.type(c.keys);
  EXPECT_EQ(run("notes.txt"), 0);
  EXPECT_EQ(dir.read("notes.txt"), c.after);
  EXPECT_EQ(dir.exists("notes.BAK"), c.backup != nullptr);
  if (c.backup) {
    EXPECT_EQ(dir.read("notes.BAK"), c.backup);
  }
  EXPECT_TRUE(screenHas("KAVRIN: kavrin text editor, signing off.")) << dump();
}

const SaveCase kSaveCases[] = {
    {"NewFile", nullptr, "hello^K^Dyn", "hello", nullptr},
    {"NewLines", nullptr, "ab<Enter>cd^K^Dyn", "ab\ncd", nullptr},
    {"WithBackup", "old\r\n", "new^K^Dyy", "newold\r\n", "old\r\n"},
    {"WithoutBackup", "old\r\n", "new^K^DYN", "newold\r\n", nullptr},
    {"ChangesIgnored", "old\r\n", "new^K^Dn", "old\r\n", nullptr},
};

INSTANTIATE_TEST_SUITE_P(, EditorSessionSaves, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A ^Z far from the end is text; deleting the lines behind it brings it
// where loading takes it for the end of the file. The save asks first, and
// the text is either saved so or kept whole elsewhere.
class EndsEarlyTest : public EditorSessionTest, public ::testing::WithParamInterface<char> {};

TEST_P(EndsEarlyTest, ATextThatWouldLoadAgainCutShortIsSavedOnlyWhenAnsweredSo) {
  const char answer = GetParam();
  std::string tail, deleteTail;
  for (int i = 0; i < 60; ++i) {
    tail += "123456789\r\n";
    deleteTail += "^Y";
  }
  const std::string before = "keep\x1A\r\n" + tail;
  dir.write("notes.txt", before);
  mem.type("<Down>" + deleteTail + "^K^Dy" + answer + (answer == 'y' ? "n" : ""));
  EXPECT_EQ(run("notes.txt"), 0);
  EXPECT_TRUE(screenHas(std::string(kEndsEarlyNote))) << dump();
  if (answer == 'y') {
    EXPECT_EQ(dir.read("notes.txt"), "keep\x1A\r\n");
    EXPECT_FALSE(dir.exists("notes.txt.save"));
  } else {
    EXPECT_EQ(dir.read("notes.txt"), before);
    EXPECT_EQ(dir.read("notes.txt.save"), "keep\x1A\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(, EndsEarlyTest, ::testing::Values('y', 'n'), [](const auto& info) {
  return std::string(info.param == 'y' ? "SavedSo" : "KeptElsewhere");
});

TEST_F(EditorSessionTest, FileTooLargeIsFatalAndUntouched) {
  const std::string big(70000, 'x');
  dir.write("big.txt", big);
  EXPECT_EQ(run("big.txt"), 1);
  EXPECT_TRUE(screenHas("Unable to read " + (dir / "big.txt"))) << dump();
  // On a line of its own below the help line, not glued onto its end.
  int row = 1;
  while (row < 25 && screenRow(row).rfind("Unable to read", 0) != 0) ++row;
  ASSERT_LT(row, 25) << dump();
  EXPECT_EQ(screenRow(row - 1), kHelpLine) << dump();
  EXPECT_EQ(dir.read("big.txt"), big);
  EXPECT_EQ(mem.keysLeft(), 0u);
}

}  // namespace
}  // namespace kavrin::frontend
