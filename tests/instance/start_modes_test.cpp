// The modes a file starts in: the rule on real small files, loaded as the
// programs load them, the names that make a makefile, and the user's choice
// over what the file says.
#include "instance/start_modes.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/workspace.h"
#include "support/editor_fixture.h"

namespace kavrin::instance {
namespace {

using kavrin::testing::EditorFixture;

const uint8_t kNoKeys[1] = {0};
const std::string kFiles = KAVRIN_SOURCE_DIR "/tests/instance/start_mode_files/";

struct FileCase {
  const char* file;
  StartModes modes;
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.file;
}

// The modes of `path` loaded into a fresh instance, as the programs start it.
StartModes loadedModes(EditorFixture& fx, const std::string& path, const ModeChoice& choice = {}) {
  EditorInstance& ed = fx.ed;
  EXPECT_EQ(ed.Init(fx.console, engine::kWorkspaceSize, 1, 1, 80, 24, engine::mode::kInsert, "",
                    kNoKeys, nullptr),
            0);
  EXPECT_LE(ed.Load(path), kNewFile);
  ed.Reset();
  setStartModes(ed, choice);
  EXPECT_TRUE(ed.params.modeFlags & engine::mode::kInsert) << "insert mode as it was";
  return {.tabs = (ed.params.modeFlags & engine::mode::kTabMode) != 0,
          .indent = (ed.params.modeFlags & engine::mode::kAutoIndent) != 0};
}

class StartModesOfAFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(StartModesOfAFile, FollowTheRule) {
  EditorFixture fx;
  const StartModes got = loadedModes(fx, kFiles + GetParam().file);
  EXPECT_EQ(got.tabs, GetParam().modes.tabs);
  EXPECT_EQ(got.indent, GetParam().modes.indent);
}

INSTANTIATE_TEST_SUITE_P(, StartModesOfAFile,
                         ::testing::Values(
                             // Recipes begin with a TAB; most lines are not indented.
                             FileCase{"Makefile", {.tabs = true, .indent = false}},
                             // Indented throughout, with TABs.
                             FileCase{"greet.go", {.tabs = true, .indent = true}},
                             // Indented throughout, with blanks.
                             FileCase{"tool.py", {.tabs = false, .indent = true}},
                             // Mostly paragraphs; its few indented lines begin with blanks.
                             FileCase{"README.md", {.tabs = false, .indent = false}},
                             // Two lines of a short function, the rest at the margin.
                             FileCase{"release.sh", {.tabs = false, .indent = false}},
                             FileCase{"empty.txt", {.tabs = false, .indent = false}}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

struct BytesCase {
  const char* name;
  const char* baseName;
  std::string bytes;
  StartModes modes;
};

void PrintTo(const BytesCase& c, std::ostream* os) {
  *os << c.name;
}

class StartModesRule : public ::testing::TestWithParam<BytesCase> {};

TEST_P(StartModesRule, OnTheNameAndTheBytes) {
  EXPECT_EQ(modesFromFile(GetParam().baseName, GetParam().bytes), GetParam().modes);
}

INSTANTIATE_TEST_SUITE_P(
    , StartModesRule,
    ::testing::Values(
        BytesCase{"LowerCaseMakefile", "makefile", "x:\n", {.tabs = true}},
        BytesCase{"GnuMakefile", "GNUmakefile", "", {.tabs = true}},
        BytesCase{"DotMk", "rules.mk", "X = 1\n", {.tabs = true}},
        BytesCase{"MkAloneIsNoName", ".mk", "", {}},
        BytesCase{"MakefileAmIsNoMakefile", "Makefile.am", "x:\n", {}},
        BytesCase{"MakefileInOtherCaseIsNoMakefile", "MAKEFILE", "x:\n", {}},
        // Exactly half is not more than half.
        BytesCase{"HalfIndentedIsNotEnough", "a", "a\n b\n", {}},
        BytesCase{"MoreThanHalfIndented", "a", "a\n b\n c\n", {.indent = true}},
        BytesCase{"HalfTheIndentedWithTabsIsNotEnough", "a", "\ta\n b\n", {.indent = true}},
        BytesCase{"CrLfLines", "a", "a\r\n\tb\r\n\tc\r\n", {.tabs = true, .indent = true}},
        // Lines of blanks, TABs or nothing do not count either way.
        BytesCase{"BlankLinesDoNotCount", "a", " b\n\n   \n\t\n \t \r\nc\n d\n", {.indent = true}},
        BytesCase{"NoFinalLineBreak", "a", "x\n\ty", {.tabs = true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's choice wins over the file, mode by mode.
TEST(StartModesChoice, WinsOverWhatTheFileSays) {
  struct ChoiceCase {
    const char* file;
    ModeChoice choice;
    StartModes modes;
  };
  const ChoiceCase cases[] = {
      {"Makefile", {.tabs = false}, {.tabs = false, .indent = false}},
      {"Makefile", {.indent = true}, {.tabs = true, .indent = true}},
      {"tool.py", {.tabs = true, .indent = false}, {.tabs = true, .indent = false}},
      {"greet.go", {.tabs = false}, {.tabs = false, .indent = true}},
      {"empty.txt", {.tabs = true, .indent = true}, {.tabs = true, .indent = true}},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.file);
    EditorFixture fx;
    EXPECT_EQ(loadedModes(fx, kFiles + c.file, c.choice), c.modes);
  }
}

}  // namespace
}  // namespace kavrin::instance
