// From a tool's place to the engine's error list, the message texts, and
// kavrin-make's arguments: tables of cases.
#include "make/error_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/workspace.h"
#include "make/error_texts.h"
#include "make/make_command_line.h"
#include "support/memory_console.h"
#include "support/temp_dir.h"

namespace kavrin::make {
namespace {

TEST(ErrorPlaces, ToolColumnsToByteColumns) {
  struct Case {
    const char* line;
    uint32_t column, byteColumn;
    ColumnUnit unit = ColumnUnit::kDisplay;
  };
  const Case cases[] = {
      {"abc", 2, 2},
      {"\tx", 9, 2},         // GCC counts a TAB to the next multiple of 8
      {"\tx", 5, 1},         // inside the TAB: the TAB itself
      {"a\tx", 9, 3},        //
      {"\xc3\xa9=1", 2, 3},  // a two-byte character is one column
      // GCC counts a wide character as two columns: "é漢=w", w in column 5.
      {"\xc3\xa9\xe6\xbc\xa2=w", 5, 7},
      {"\xc3\xa9\xe6\xbc\xa2=w", 3, 3},  // inside the wide character: its first byte
      {"e\xcc\x81=1", 2, 4},             // a combining accent takes no column
      {"abc", 10, 4},                    // past the end: just after the last byte
      {"\xff"
       "b",
       2, 2},              // a byte that is no UTF-8 is one column
      {"\xe2\x80", 2, 2},  // a cut sequence too
      {"", 1, 1},
      // Clang, Go, mypy: bytes; past the end, just after the last byte.
      {"\t\xc3\xa9x", 4, 4, ColumnUnit::kBytes},
      {"ab", 9, 3, ColumnUnit::kBytes},
      // rustc, ShellCheck, pycodestyle: characters, a TAB one.
      {"\t\xc3\xa9x", 3, 4, ColumnUnit::kChars},
      {"\xe6\xbc\xa2x", 2, 4, ColumnUnit::kChars},
      // Python's caret: display columns after the indent.
      {"\t  return a / b", 10, 13, ColumnUnit::kDisplayFromIndent},
      {"    x", 1, 5, ColumnUnit::kDisplayFromIndent},
  };
  for (const Case& c : cases)
    EXPECT_EQ(byteColumnOf(c.line, c.column, c.unit), c.byteColumn)
        << c.line << " col " << c.column << " unit " << static_cast<int>(c.unit);
}

TEST(ErrorPlaces, RecordsInOrderOfOffsetWithTheBuildsNumbers) {
  platform::MemoryConsole console;
  testing::TempDir dir;
  const std::string text = "first\n\tsecond\nthird\n";
  dir.write("f.c", text);
  instance::EditorInstance editor;
  const uint8_t noExitKeys[] = {0};
  ASSERT_EQ(editor.Init(console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, "", noExitKeys, nullptr),
            0);
  ASSERT_EQ(editor.Load(dir / "f.c"), 0);
  editor.Reset();
  const std::string f = dir / "f.c";
  // Printed out of order; two at one place; one beyond the text; one in
  // another file between them.
  const std::vector<Diagnostic> diagnostics = {
      {f, 3, 2, "e", {}}, {f, 2, 9, "e", {}},  {"/other.c", 1, 1, "e", {}},
      {f, 2, 9, "e", {}}, {f, 99, 1, "e", {}}, {f, 1, 0, "e", {}},
  };
  const std::vector<FileDiagnostics> files = filesInOrder(diagnostics);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].numbers, (std::vector<uint16_t>{1, 2, 4, 5, 6}));
  std::vector<std::vector<uint16_t>> shared;
  const std::vector<uint8_t> records = errorRecords(editor, text, diagnostics, files[0], &shared);
  ASSERT_EQ(records.size(), 5u * 6);
  // The two at one place share the first one's record.
  EXPECT_EQ(shared, (std::vector<std::vector<uint16_t>>{{2, 4}}));
  std::vector<std::pair<int, int>> got;  // offset, number
  for (size_t i = 0; i + 6 <= records.size() && records[i] == 1; i += 6)
    got.emplace_back(records[i + 1] | records[i + 2] << 8, records[i + 3] | records[i + 4] << 8);
  const std::string held(reinterpret_cast<const char*>(editor.text()),
                         editor.params.textEnd.value());
  const int second = static_cast<int>(held.find("second"));
  const int hird = static_cast<int>(held.find("hird"));
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{
                     {0, 6}, {second, 2}, {hird, 1}, {editor.params.textEnd.value(), 5}}));
  EXPECT_EQ(records.back(), 0);
}

// GCC counts no column for a byte-order mark: "\xEF\xBB\xBFint x = y;" has
// y in column 9, in a file translated (the mark not held) or kept as bytes
// (the mark held as three bytes of the text).
TEST(ErrorPlaces, AByteOrderMarkTakesNoColumn) {
  const struct {
    const char* what;
    std::string text;
    uint16_t offset;  // of y in the held text
  } cases[] = {
      {"LF, UTF-8", "\xEF\xBB\xBFint x = y;\nint\n", 8},
      {"CR LF, UTF-8", "\xEF\xBB\xBFint x = y;\r\nint\r\n", 8},
      {"kept as bytes", "\xEF\xBB\xBFint x = y;\r\nint \xE9\r\n", 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    platform::MemoryConsole console;
    testing::TempDir dir;
    dir.write("b.c", c.text);
    instance::EditorInstance editor;
    const uint8_t noExitKeys[] = {0};
    ASSERT_EQ(
        editor.Init(console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, "", noExitKeys, nullptr), 0);
    ASSERT_EQ(editor.Load(dir / "b.c"), 0);
    editor.Reset();
    const std::vector<Diagnostic> diagnostics = {{dir / "b.c", 1, 9, "e", {}}};
    const std::vector<uint8_t> records =
        errorRecords(editor, c.text, diagnostics, filesInOrder(diagnostics)[0]);
    ASSERT_GE(records.size(), 6u);
    EXPECT_EQ(records[1] | records[2] << 8, c.offset);
    EXPECT_EQ(editor.text()[c.offset], 'y');
  }
}

// A character the PC set lacks is one byte of the text's map but three on
// disk: the tool's column 10 of "s = "—"; y;" is y, which the error list
// finds at offset 9 of the held line (and 7 lands after "—", not on it).
TEST(ErrorPlaces, MappedCharactersKeepTheColumnsRight) {
  const std::string text = "s = \"\xE2\x80\x94\"; y;\nz\n";
  platform::MemoryConsole console;
  testing::TempDir dir;
  dir.write("m.c", text);
  instance::EditorInstance editor;
  const uint8_t noExitKeys[] = {0};
  ASSERT_EQ(editor.Init(console, 65504, 1, 1, 80, 24, 1, "", noExitKeys, nullptr), 0);
  ASSERT_EQ(editor.Load(dir / "m.c"), 0);
  editor.Reset();
  const std::vector<Diagnostic> diagnostics = {{dir / "m.c", 1, 10, "e", {}},
                                               {dir / "m.c", 1, 7, "e", {}}};
  const std::vector<uint8_t> records =
      errorRecords(editor, text, diagnostics, filesInOrder(diagnostics)[0]);
  ASSERT_GE(records.size(), 12u);
  EXPECT_EQ(records[1] | records[2] << 8, 6);  // in order of offset: the quote first
  EXPECT_EQ(records[7] | records[8] << 8, 9);
  EXPECT_EQ(editor.text()[9], 'y');
}

TEST(ErrorTexts, ScreenCharactersAndTheRowsWidth) {
  struct Case {
    const char* utf8;
    size_t width;
    const char* shown;
  };
  const Case cases[] = {
      {"expected \u2018;\u2019 before \u201c}\u201d", 80, "expected ';' before \"}\""},
      {"a\tb\x01", 80, "a b "},
      {"caf\u00e9", 80, "caf\x82"},  // the PC's e acute
      {"\u65e5\u672c", 80, "??"},
      {"\xff", 80, "?"},
      {"abcdef", 3, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(screenText(c.utf8, c.width), c.shown) << c.utf8;

  std::vector<Diagnostic> d(12, Diagnostic{"/f", 1, 1, std::string(100, 'w'), {}});
  setErrorTexts(d, 80);
  EXPECT_EQ(std::string(errorText(1)).size(), 80u - 9);    // "Error 1: "
  EXPECT_EQ(std::string(errorText(12)).size(), 80u - 10);  // "Error 12: "
  EXPECT_STREQ(errorText(0), "");
  EXPECT_STREQ(errorText(13), "");

  // Diagnostics at one place: the first one's text names each, cut alike.
  setErrorTexts({{"/f", 1, 1, "W191 tabs", {}},
                 {"/f", 1, 1, "E101 mixed", {}},
                 {"/f", 2, 1, "E225 op", {}},
                 {"/f", 1, 1, std::string(100, 'x'), {}}},
                80);
  joinErrorTexts({1, 2});
  EXPECT_STREQ(errorText(1), "W191 tabs; E101 mixed");
  EXPECT_STREQ(errorText(2), "E101 mixed");
  joinErrorTexts({3, 4});
  EXPECT_EQ(std::string(errorText(3)), "E225 op; " + std::string(80 - 9 - 9, 'x'));
}

TEST(MakeCommandLine, OptionsThenTheCommandAsItIs) {
  struct Case {
    std::vector<const char*> args;
    MakeAction action;
    std::vector<std::string> command;
    std::string logFile;  // "" when none
  };
  const Case cases[] = {
      {{}, MakeAction::kBuild, {"make"}, ""},
      {{"gcc", "-c", "x.c"}, MakeAction::kBuild, {"gcc", "-c", "x.c"}, ""},
      {{"make", "--help"}, MakeAction::kBuild, {"make", "--help"}, ""},  // the command's own
      {{"--", "-odd"}, MakeAction::kBuild, {"-odd"}, ""},
      {{"-f", "b.log"}, MakeAction::kBuild, {}, "b.log"},
      {{"--file=b.log"}, MakeAction::kBuild, {}, "b.log"},
      {{"-fb.log"}, MakeAction::kBuild, {}, "b.log"},
      {{"-f", "-"}, MakeAction::kBuild, {}, "-"},
      {{"--help", "gcc"}, MakeAction::kHelp, {}, ""},
      {{"-V"}, MakeAction::kVersion, {}, ""},
      {{"-f"}, MakeAction::kError, {}, ""},
      {{"--file="}, MakeAction::kError, {}, ""},
      {{"-f", "b.log", "gcc"}, MakeAction::kError, {}, ""},
      {{"-x", "gcc"}, MakeAction::kError, {}, ""},
      {{"--columns"}, MakeAction::kError, {}, ""},
      {{"--columns=cols", "gcc"}, MakeAction::kError, {}, ""},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    const MakeCommandLine cl = parseMakeCommandLine(c.args);
    EXPECT_EQ(cl.action, c.action);
    if (c.action != MakeAction::kBuild) continue;
    EXPECT_EQ(cl.command, c.command);
    EXPECT_EQ(cl.fromLog, !c.logFile.empty());
    EXPECT_EQ(cl.logFile, c.logFile);
  }
  const std::pair<std::vector<const char*>, ColumnUnit> units[] = {
      {{"gcc"}, ColumnUnit::kDisplay},
      {{"--columns=bytes", "gcc"}, ColumnUnit::kBytes},
      {{"--columns", "chars", "-f", "b.log"}, ColumnUnit::kChars},
      {{"--columns=display"}, ColumnUnit::kDisplay},
  };
  for (const auto& [args, unit] : units)
    EXPECT_EQ(parseMakeCommandLine(args).columns, unit) << args[0];
}

// The modes each file starts in: KAVRIN's first, then the options before the
// command; the options after it are the command's.
TEST(MakeCommandLine, ModesFromTheVariableAndTheOptions) {
  struct Case {
    const char* variable;
    std::vector<const char*> args;
    instance::ModeChoice modes;
    std::vector<std::string> command;
    std::string error;  // "" when none
  };
  const Case cases[] = {
      {"", {}, {}, {"make"}, ""},
      {"", {"--tabs", "--indent"}, {.tabs = true, .indent = true}, {"make"}, ""},
      {"--no-indent --lf", {}, {.indent = false}, {"make"}, ""},
      {"--no-tabs", {"--tabs", "make", "--no-tabs"}, {.tabs = true}, {"make", "--no-tabs"}, ""},
      {"--bogus", {}, {}, {}, "kavrin-make: in KAVRIN: unknown option --bogus"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    const MakeCommandLine cl = parseMakeCommandLine(c.args, c.variable);
    EXPECT_EQ(cl.error, c.error);
    if (!c.error.empty()) continue;
    EXPECT_EQ(cl.modes, c.modes);
    EXPECT_EQ(cl.command, c.command);
  }
}

}  // namespace
}  // namespace kavrin::make
