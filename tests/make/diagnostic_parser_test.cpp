// The parser over output captured from the real tools (tests/make/captured/),
// one table of expected diagnostics per capture.
#include "make/diagnostic_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/workspace.h"
#include "make/error_places.h"
#include "support/memory_console.h"
#include "support/temp_dir.h"

namespace kavrin::make {
namespace {

const std::string kCaptured = std::string(KAVRIN_SOURCE_DIR) + "/tests/make/captured/";

std::string captured(const std::string& name) {
  std::ifstream in(kCaptured + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a diagnostic should come out as. `file` is named from the capture's
// source folder; `at` is the text from the byte the cursor lands on ("" for
// the line's end), `context` counts its joined lines.
struct Expected {
  std::string file;
  uint32_t line;
  std::string at;
  std::string text;
  size_t context = 0;
};

// A tool's output with the sources it was made from: `sources` under
// captured/ stands for `origin`, the folder the capture was made in, and
// the tool ran in `ranIn` below it.
struct Capture {
  const char* fixture;
  const char* sources;
  const char* origin;
  const char* ranIn;
  std::vector<Expected> diagnostics;
};

const Capture kCaptures[] = {
    // make -k over a project with a subdirectory: the names in lib/ resolve
    // into lib/ while make is there, and back in the top directory after.
    {"gcc_make.txt",
     "gcc_make",
     "/tmp/mk/cap/proj",
     "",
     {
         {"lib/inner.h", 1, "}", "warning: no semicolon at end of struct or union", 2},
         {"lib/util.c", 2, "int twice",
          "error: expected \u2018;\u2019, identifier or \u2018(\u2019 before \u2018int\u2019"},
         {"lib/util.c", 3, "twice",
          "error: conflicting types for \u2018twice\u2019; have \u2018long int(int)\u2019", 1},
         {"main.c", 6, "y);", "error: \u2018y\u2019 undeclared (first use in this function)", 1},
         {"main.c", 7, "", "error: expected \u2018;\u2019 before \u2018}\u2019 token"},
         {"main.c", 5, "unused;",
          "warning: unused variable \u2018unused\u2019 [-Wunused-variable]"},
     }},
    // Clang names the include chain one step a line.
    {"clang.txt",
     "clang",
     "/tmp/mk/cap/proj/lib",
     "",
     {
         {"inner.h", 1, " }", "warning: expected ';' at end of declaration list", 2},
         {"inner.h", 1, "", "error: expected ';' after struct"},
         {"util.c", 3, "twice", "error: conflicting types for 'twice'", 1},
         {"main.c", 6, "y);", "error: use of undeclared identifier 'y'"},
         {"main.c", 7, "", "error: expected ';' after return statement"},
     }},
    // Clang counts bytes: the TAB one, "é" two, and a byte-order mark's three.
    {"clang_tab_bom.txt",
     "clang_tab_bom",
     "/tmp/kcap/clang_tab_bom",
     "",
     {
         {"text.c", 1, "b;", "error: use of undeclared identifier 'b'"},
         {"text.c", 4, "y;", "error: use of undeclared identifier 'y'"},
         {"text.c", 5, "", "error: expected ';' after return statement"},
     }},
    // No column in the place: the caret under the excerpt tells it.
    {"gcc_no_column.txt",
     "gcc_no_column",
     "/src",
     "",
     {{"broken.c", 4, "return y;",
       "error: expected \u2018,\u2019 or \u2018;\u2019 before \u2018return\u2019"}}},
    // Colours and the warning option's colouring are left out.
    {"gcc_colour.txt",
     "gcc_colour",
     "/src",
     "",
     {
         {"broken.c", 4, "return y;",
          "error: expected \u2018,\u2019 or \u2018;\u2019 before \u2018return\u2019"},
         {"broken.c", 3, "x = 1", "warning: unused variable \u2018x\u2019 [-Wunused-variable]"},
     }},
    // A template's "required from" lines are context, never errors.
    {"gxx_template.txt",
     "gxx_template",
     "/tmp/kcap/gxx_template",
     "",
     {{"sum.cpp", 6, "+ b;",
       "error: no match for \u2018operator+\u2019 (operand types are \u2018Foo\u2019 and "
       "\u2018Foo\u2019)",
       2}}},
    // A colon and a blank in names; the make was run from build/.
    {"odd_names.txt",
     "odd_names",
     "/tmp/kcap/odd_names",
     "build",
     {
         {"src/v1:2.c", 3, "x;", "error: \u2018x\u2019 undeclared (first use in this function)", 1},
         {"src/my file.c", 1, "y; }",
          "error: \u2018y\u2019 undeclared (first use in this function)", 1},
     }},
    // Time stamps in front of the lines, and alone, are no places.
    {"timestamps.txt",
     "timestamps",
     "/tmp/kcap/timestamps",
     "",
     {{"tick.c", 4, "ticks;", "error: \u2018ticks\u2019 undeclared (first use in this function)",
       1}}},
    // gfortran: the place alone, then the excerpt, then "Error:"; the marker
    // under the excerpt tells the place (its number is off after a TAB).
    {"gfortran.txt",
     "gfortran",
     "/tmp/kcap/gfortran",
     "",
     {{"orbit.f90", 5, "l", "Error: Symbol \u2018vel\u2019 at (1) has no IMPLICIT type"}}},
    // ShellCheck's notes are findings of their own; it counts characters.
    {"shellcheck_gcc.txt",
     "shellcheck_gcc",
     "/src",
     "",
     {
         {"build.sh", 2, "$(ls", "error: Iterating over ls output is fragile. Use globs. [SC2045]"},
         {"build.sh", 2, "*.c",
          "note: Use ./*glob* or -- *glob* so names with dashes won't become options. [SC2035]"},
         {"build.sh", 3, "$f",
          "note: Double quote to prevent globbing and word splitting. [SC2086]"},
         {"build.sh", 5, "cd",
          "warning: Use 'cd ... || exit' or 'cd ... || return' in case cd fails. [SC2164]"},
     }},
    {"shellcheck_tabs.txt",
     "shellcheck_tabs",
     "/tmp/kcap/shellcheck_tabs",
     "",
     {
         {"build.sh", 3, "$(ls", "error: Iterating over ls output is fragile. Use globs. [SC2045]"},
         {"build.sh", 3, "*.c",
          "note: Use ./*glob* or -- *glob* so names with dashes won't become options. [SC2035]"},
         {"build.sh", 4, "$f",
          "note: Double quote to prevent globbing and word splitting. [SC2086]"},
     }},
    {"flake8.txt",
     "flake8",
     "/src",
     "",
     {
         {"tool.py", 1, "import", "F401 'os' imported but unused"},
         {"tool.py", 2, "def", "E302 expected 2 blank lines, found 0"},
         {"tool.py", 2, " x", "E201 whitespace after '('"},
         {"tool.py", 2, " )", "E202 whitespace before ')'"},
         {"tool.py", 4, "print",
          "E305 expected 2 blank lines after class or function definition, found 0"},
         {"tool.py", 4, "undefined_name", "F821 undefined name 'undefined_name'"},
     }},
    // pycodestyle (E, W) counts characters, pyflakes (F) bytes.
    {"flake8_tabs.txt",
     "flake8_tabs",
     "/tmp/kcap/flake8_tabs",
     "",
     {
         {"report.py", 1, "import", "F401 'os' imported but unused"},
         {"report.py", 6, "\treturn", "W191 indentation contains tabs"},
         {"report.py", 6, "\treturn", "E101 indentation contains mixed spaces and tabs"},
         {"report.py", 7, "; t=1", "E702 multiple statements on one line (semicolon)"},
         {"report.py", 7, "=1", "E225 missing whitespace around operator"},
         {"report.py", 7, "t=1", "F841 local variable 't' is assigned to but never used"},
         {"report.py", 12, "\tz=y", "W191 indentation contains tabs"},
         {"report.py", 12, "\tz=y", "E101 indentation contains mixed spaces and tabs"},
         {"report.py", 12, "z=y", "E117 over-indented"},
         {"report.py", 12, "=y", "E225 missing whitespace around operator"},
         {"report.py", 13, "\treturn", "W191 indentation contains tabs"},
         {"report.py", 13, "\treturn", "E101 indentation contains mixed spaces and tabs"},
     }},
    // eslint -f unix names files absolutely; its summary line is no place.
    {"eslint_unix.txt",
     "eslint_unix",
     "/tmp/mk/cap",
     "",
     {
         {"app.js", 1, "unused",
          "'unused' is assigned a value but never used. [Error/no-unused-vars]"},
         {"app.js", 2, "f()", "'f' is defined but never used. [Error/no-unused-vars]"},
         {"app.js", 3, "undefinedThing", "'undefinedThing' is not defined. [Error/no-undef]"},
         {"app.js", 3, "", "Missing semicolon. [Warning/semi]"},
     }},
    // grep -n: the matched line is the text, its blanks kept; the last line
    // has no line end.
    {"grep_n.txt",
     "grep_n",
     "/src",
     "",
     {
         {"broken.c", 4, "    return", "    return y;"},
         {"proj/main.c", 7, "\treturn", "\treturn 0"},
         {"tool.py", 3, "    return", "    return x+1"},
     }},
    // rustc: the message is the line above the arrow; "= note:" joins it;
    // the summary lines are no places. It counts characters.
    {"rustc.txt",
     "rustc",
     "/crate",
     "",
     {
         {"src/main.rs", 3, "y + 1", "error[E0425]: cannot find value `y` in this scope"},
         {"src/types.rs", 3, "\"no\"", "error[E0308]: mismatched types"},
         {"src/warn.rs", 2, "unused", "warning: unused variable: `unused`", 1},
     }},
    // cargo run in a subfolder names files from the package's root.
    {"cargo_sub.txt",
     "cargo_sub",
     "/tmp/kcap/cargo_sub",
     "tools",
     {
         {"src/main.rs", 5, "+ \"", "error[E0277]: cannot add `&str` to `u32`", 7},
         {"src/stock.rs", 2, "s = ", "warning: unused variable: `s`", 1},
         {"src/stock.rs", 2, "unused", "warning: unused variable: `unused`"},
     }},
    // go counts bytes.
    {"go_tabs.txt",
     "go_tabs",
     "/tmp/kcap/go_tabs",
     "",
     {
         {"main.go", 5, "\"os\"", "imported and not used: \"os\""},
         {"main.go", 9, "x :=", "x declared but not used"},
     }},
    // mypy counts bytes.
    {"mypy.txt",
     "python",
     "/tmp/kcap/python",
     "",
     {
         {"typed.py", 2, "x",
          "error: Incompatible return value type (got \"int\", expected \"str\")  [return-value]"},
         {"typed.py", 5, "f(2)",
          "error: Incompatible types in assignment (expression has type \"str\", variable has "
          "type \"int\")  [assignment]"},
     }},
    // The innermost frame first, each with the exception line; Python's
    // carets stand under the line without its indent.
    {"python_traceback.txt",
     "python",
     "/tmp/kcap/python",
     "",
     {
         {"helper.py", 3, "/ b", "ZeroDivisionError: division by zero"},
         {"run.py", 5, "helper.ratio", "ZeroDivisionError: division by zero"},
         {"run.py", 8, "main()", "ZeroDivisionError: division by zero"},
     }},
    {"python_compile.txt",
     "python",
     "/tmp/kcap/python",
     "",
     {{"broken.py", 3, "", "SyntaxError: expected ':'"}}},
    // node: FILE:LINE, the source and a caret, then the message.
    {"node.txt",
     "node",
     "/tmp/kcap/node",
     "",
     {{"app.js", 3, "length;",
       "TypeError: Cannot read properties of undefined (reading 'length')"}}},
    {"node_syntax.txt",
     "node",
     "/tmp/kcap/node",
     "",
     {{"bad.js", 2, ";", "SyntaxError: Unexpected token ';'"}}},
    // javac prints no column: its caret tells it.
    {"javac.txt", "javac", "/tmp/kcap/javac", "", {{"Hello.java", 4, "", "error: ';' expected"}}},
    // CMake: the message is the indented lines below the place.
    {"cmake.txt",
     "cmake",
     "/tmp/kcap/cmake",
     "",
     {
         {"CMakeLists.txt", 6, "add_executable", "Cannot find source file: missing.c"},
         {"CMakeLists.txt", 6, "add_executable", "No SOURCES given to target: tick"},
     }},
    // bison: LINE.COL-COL, in display columns; lines without a line are none.
    {"bison.txt",
     "bison",
     "/tmp/kcap/bison",
     "",
     {
         {"calc.y", 7, "$ }", "warning: stray '$' [-Wother]"},
         {"calc.y", 6, "term", "warning: nonterminal useless in grammar: term [-Wother]"},
     }},
    // Free Pascal: FILE(LINE,COL) in bytes; its closing count is no place.
    {"fpc.txt",
     "fpc",
     "/tmp/kcap/fpc",
     "",
     {
         {"hello.pas", 5, "wrte", "Error: Identifier not found \"wrte\""},
         {"hello.pas", 6, "t);", "Error: Identifier not found \"t\""},
     }},
};

// The held line and the byte (1-based) the cursor lands on in it for
// diagnostic `number`, through the error list as kavrin-make makes it.
std::pair<std::string, uint32_t> landing(const std::vector<Diagnostic>& all, uint16_t number) {
  const Diagnostic& d = all[number - 1u];
  std::ifstream in(d.file, std::ios::binary);
  if (!in) return {"(no file " + d.file + ")", 0};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  platform::MemoryConsole console;
  instance::EditorInstance editor;
  const uint8_t noExitKeys[] = {0};
  if (editor.Init(console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, "", noExitKeys, nullptr) != 0 ||
      editor.Load(d.file) != 0)
    return {"(cannot load " + d.file + ")", 0};
  editor.Reset();
  const std::vector<uint8_t> records = errorRecords(editor, bytes.str(), all, {d.file, {number}});
  const size_t offset = records[1] | records[2] << 8;
  const std::string held(reinterpret_cast<const char*>(editor.text()),
                         editor.params.textEnd.value());
  const size_t start = offset == 0 ? 0 : held.rfind('\n', offset - 1) + 1;
  size_t end = held.find('\n', start);
  if (end == held.npos) end = held.size();
  if (end > start && held[end - 1] == '\r') --end;
  return {held.substr(start, end - start), static_cast<uint32_t>(offset - start + 1)};
}

TEST(DiagnosticParser, CapturedOutputOfEachTool) {
  for (const Capture& c : kCaptures) {
    SCOPED_TRACE(c.fixture);
    const std::string dir = kCaptured + c.sources;
    const std::string origin = c.origin;
    const std::string ranIn = *c.ranIn ? dir + "/" + c.ranIn : dir;
    std::vector<Diagnostic> got = parseDiagnostics(captured(c.fixture), ranIn);
    // Names made where the capture was made stand for the sources here.
    for (Diagnostic& d : got)
      if (d.file.starts_with(origin + "/")) d.file = dir + d.file.substr(origin.size());
    ASSERT_EQ(got.size(), c.diagnostics.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE("diagnostic " + std::to_string(i + 1));
      const Expected& e = c.diagnostics[i];
      EXPECT_EQ(got[i].file, dir + "/" + e.file);
      EXPECT_EQ(got[i].line, e.line);
      EXPECT_EQ(got[i].text, e.text);
      EXPECT_EQ(got[i].context.size(), e.context);
      const auto [line, byte] = landing(got, static_cast<uint16_t>(i + 1));
      ASSERT_GE(byte, 1u) << line;
      EXPECT_EQ(line.substr(std::min<size_t>(byte - 1, line.size())).substr(0, e.at.size()), e.at)
          << "in \"" << line << "\" at byte " << byte;
      if (e.at.empty()) {
        EXPECT_EQ(byte, line.size() + 1) << line;
      }
    }
  }
}

TEST(DiagnosticParser, JoinedLinesAreTheIncludeChainAndTheNotes) {
  const std::vector<Diagnostic> got = parseDiagnostics(captured("gcc_make.txt"), "/p");
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0].context, (std::vector<std::string>{"In file included from outer.h:1,",
                                                      "                 from util.c:1:"}));
  ASSERT_EQ(got[2].context.size(), 1u);
  EXPECT_EQ(got[2].context[0].rfind("util.c:2:5: note: previous declaration", 0), 0u);
}

TEST(DiagnosticParser, DirectoriesAndOddLines) {
  struct Case {
    const char* output;
    std::vector<std::pair<std::string, uint32_t>> places;  // file, line
  };
  const Case cases[] = {
      // Nested makes: leaving the inner directory returns to the outer one.
      {"make[1]: Entering directory '/a'\n"
       "make[2]: Entering directory '/a/b'\n"
       "x.c:1:1: error: e\n"
       "make[2]: Leaving directory '/a/b'\n"
       "y.c:2:1: error: e\n"
       "make[1]: Leaving directory '/a'\n"
       "z.c:3:1: error: e\n",
       {{"/a/b/x.c", 1}, {"/a/y.c", 2}, {"/top/z.c", 3}}},
      // An older make's quotes; a relative directory; ./ and .. tidied.
      {"make: Entering directory `sub'\n./x.c:1:2: error: e\n../y.c:4: warning: w\n",
       {{"/top/sub/x.c", 1}, {"/top/y.c", 4}}},
      // A Leaving line without an Entering one keeps the start directory.
      {"make: Leaving directory '/x'\nq.c:9:1: error: e\n", {{"/top/q.c", 9}}},
      // CR LF line ends; a note with nothing before it is dropped.
      {"a.c:1:1: note: alone\r\nb.c:2:3: error: e\r\n", {{"/top/b.c", 2}}},
      // Lines that only look like places: make's own error line, a linker
      // error, gcc's context line, a quoted source line, line number 0.
      {"make: *** [Makefile:5: main.o] Error 1\n"
       "/usr/bin/ld: x.o: in function `main':\n"
       "x.c:(.text+0x13): undefined reference to `f'\n"
       "x.c: In function 'main':\n"
       "    3 | a ? b:1:2\n"
       "x.c:0:1: error: e\n",
       {}},
      // Time stamps are no places; a line after one still is.
      {"23:48:16 compiling tick.c\n2026-12-29T23:48:16Z\n[23:48:16.250] done: 1\n"
       "2026-12-29 23:48:16,5+01:00 a.c:1:1: error: e\n10:20:30 b.c:2: warning: w\n",
       {{"/top/a.c", 1}, {"/top/b.c", 2}}},
      // A name that is no file's: no extension, no directory, not there.
      {"data:3: oops\nREADME:4:1: x\nsrc/Makefile:5: *** missing separator.\n",
       {{"/top/src/Makefile", 5}}},
      // Of two readings of a name with colons, the one that can be a file.
      {"x:12:y.c:3:4: error: e\n", {{"/top/x:12:y.c", 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::vector<Diagnostic> got = parseDiagnostics(c.output, "/top");
    std::vector<std::pair<std::string, uint32_t>> places;
    for (const Diagnostic& d : got) places.emplace_back(d.file, d.line);
    EXPECT_EQ(places, c.places);
  }
}

// Names resolve where the file is: the longest reading that names an
// existing file; make's directory before the start directory before the
// project's root (a folder above holding Cargo.toml, go.mod or
// package.json).
TEST(DiagnosticParser, NamesResolveToTheFilesThatExist) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "proj/pkg");
  std::filesystem::create_directories(dir / "proj/sub/inner");
  dir.write("proj/go.mod", "module m\n");
  dir.write("proj/pkg/a.go", "package pkg\n");
  dir.write("proj/sub/b.c", "int b;\n");
  dir.write("proj/sub/x", "text\n");
  dir.write("proj/sub/x:2:y.c", "int y;\n");
  dir.write("proj/sub/inner/b.c", "int b;\n");
  const std::string top = dir / "proj";
  const struct {
    const char* output;
    std::string file;
  } cases[] = {
      {"pkg/a.go:1:9: undefined: x\n", top + "/pkg/a.go"},  // from the project's root
      {"b.c:1:5: error: e\n", top + "/sub/b.c"},            // from where it ran
      {"make: Entering directory 'inner'\nb.c:1:5: error: e\n", top + "/sub/inner/b.c"},
      {"x:2:y.c:1:5: error: e\n", top + "/sub/x:2:y.c"},    // "x" is there too, but shorter
      {"gone/c.c:1:1: error: e\n", top + "/sub/gone/c.c"},  // none there: as named
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const std::vector<Diagnostic> got = parseDiagnostics(c.output, top + "/sub");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].file, c.file);
  }
}

// --columns: the unit for a column whose tool the log does not show.
TEST(DiagnosticParser, TheFallbackUnitIsTakenOnlyWhereTheLogShowsNone) {
  const std::string log =
      "a.c:1:5: error: e\n"              // no excerpt, no closing line: unknown
      "b.py:2:3: E225 x\n"               // pycodestyle: characters
      "c.c:1:2: error: e\nint x\n ^\n";  // Clang's bare excerpt: bytes
  const std::vector<Diagnostic> got = parseDiagnostics(log, "/top", ColumnUnit::kChars);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].unit, ColumnUnit::kChars);
  EXPECT_EQ(got[1].unit, ColumnUnit::kChars);
  EXPECT_EQ(got[2].unit, ColumnUnit::kBytes);
  EXPECT_EQ(parseDiagnostics(log, "/top")[0].unit, ColumnUnit::kDisplay);
  // Clang's closing line, lines after the diagnostic, settles it too.
  const std::vector<Diagnostic> clang =
      parseDiagnostics("a.c:1:5: error: e\ncompiling\nstill\n1 error generated.\n", "/top");
  ASSERT_EQ(clang.size(), 1u);
  EXPECT_EQ(clang[0].unit, ColumnUnit::kBytes);
}

// Output cut off anywhere (a build killed mid-line, a log still being
// written) is read without fault, and odd lines that start forms do not
// stop the reading of what follows.
TEST(DiagnosticParser, OutputCutAnywhereIsReadWithoutFault) {
  for (const Capture& c : kCaptures) {
    SCOPED_TRACE(c.fixture);
    const std::string out = captured(c.fixture);
    for (size_t cut = 0; cut <= out.size(); ++cut)
      (void)parseDiagnostics(std::string_view(out).substr(0, cut), "/top");
  }
  const char* odd[] = {"--> a.c:1:2",
                       "  File \"",
                       "  File \"x.py\", line ",
                       "CMake Error at :",
                       "CMake Error at x:",
                       "f(",
                       "f(1",
                       "f(1,",
                       "x.c:1.",
                       "x.c:1.2-",
                       ":1:2:",
                       "a.c:99999999999999999999:1: error: e",
                       "\x1b",
                       "\x1b[",
                       "\x1b]8;;"};
  for (const char* line : odd) {
    SCOPED_TRACE(line);
    const std::vector<Diagnostic> got =
        parseDiagnostics(std::string(line) + "\nz.c:3:1: error: after\n", "/top");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().file, "/top/z.c");
    EXPECT_EQ(got.back().text, "error: after");
  }
}

TEST(DiagnosticParser, AHugeLineIsCutNotFatal) {
  std::string out = "big.c:12:3: error: " + std::string(1 << 20, 'x') + "\nsmall.c:1:1: error: e";
  const std::vector<Diagnostic> got = parseDiagnostics(out, "/top");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].line, 12u);
  EXPECT_LT(got[0].text.size(), 4096u);
  EXPECT_EQ(got[1].file, "/top/small.c");
}

}  // namespace
}  // namespace kavrin::make
