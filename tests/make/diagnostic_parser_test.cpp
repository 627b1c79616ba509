// The parser over output captured from the real tools (tests/make/captured/),
// one table of expected diagnostics per capture.
#include "make/diagnostic_parser.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kavrin::make {
namespace {

std::string captured(const std::string& name) {
  std::ifstream in(std::string(KAVRIN_SOURCE_DIR) + "/tests/make/captured/" + name,
                   std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a diagnostic should come out as; `context` counts its joined lines.
struct Expected {
  std::string file;
  uint32_t line, column;
  std::string text;
  size_t context = 0;
};

struct Capture {
  const char* fixture;
  const char* startDir;  // where the tool ran
  std::vector<Expected> diagnostics;
};

const Capture kCaptures[] = {
    // make -k over a project with a subdirectory: the names in lib/ resolve
    // into lib/ while make is there, and back in the top directory after.
    {"gcc_make.txt",
     "/tmp/mk/cap/proj",
     {
         {"/tmp/mk/cap/proj/lib/inner.h", 1, 29, "warning: no semicolon at end of struct or union",
          2},
         {"/tmp/mk/cap/proj/lib/util.c", 2, 1,
          "error: expected \u2018;\u2019, identifier or \u2018(\u2019 before \u2018int\u2019"},
         {"/tmp/mk/cap/proj/lib/util.c", 3, 6,
          "error: conflicting types for \u2018twice\u2019; have \u2018long int(int)\u2019", 1},
         {"/tmp/mk/cap/proj/main.c", 6, 24,
          "error: \u2018y\u2019 undeclared (first use in this function)", 1},
         {"/tmp/mk/cap/proj/main.c", 7, 17,
          "error: expected \u2018;\u2019 before \u2018}\u2019 token"},
         {"/tmp/mk/cap/proj/main.c", 5, 13,
          "warning: unused variable \u2018unused\u2019 [-Wunused-variable]"},
     }},
    // Clang names the include chain one step a line.
    {"clang.txt",
     "/tmp/mk/cap/proj/lib",
     {
         {"/tmp/mk/cap/proj/lib/inner.h", 1, 28, "warning: expected ';' at end of declaration list",
          2},
         {"/tmp/mk/cap/proj/lib/inner.h", 1, 30, "error: expected ';' after struct"},
         {"/tmp/mk/cap/proj/lib/util.c", 3, 6, "error: conflicting types for 'twice'", 1},
         {"/tmp/mk/cap/proj/lib/main.c", 6, 17, "error: use of undeclared identifier 'y'"},
         {"/tmp/mk/cap/proj/lib/main.c", 7, 10, "error: expected ';' after return statement"},
     }},
    {"gcc_no_column.txt",
     "/src",
     {{"/src/broken.c", 4, 0,
       "error: expected \u2018,\u2019 or \u2018;\u2019 before \u2018return\u2019"}}},
    // Colours and the warning option's colouring are left out.
    {"gcc_colour.txt",
     "/src",
     {
         {"/src/broken.c", 4, 5,
          "error: expected \u2018,\u2019 or \u2018;\u2019 before \u2018return\u2019"},
         {"/src/broken.c", 3, 9, "warning: unused variable \u2018x\u2019 [-Wunused-variable]"},
     }},
    // ShellCheck's notes are findings of their own.
    {"shellcheck_gcc.txt",
     "/src",
     {
         {"/src/build.sh", 2, 10,
          "error: Iterating over ls output is fragile. Use globs. [SC2045]"},
         {"/src/build.sh", 2, 15,
          "note: Use ./*glob* or -- *glob* so names with dashes won't become options. [SC2035]"},
         {"/src/build.sh", 3, 8,
          "note: Double quote to prevent globbing and word splitting. [SC2086]"},
         {"/src/build.sh", 5, 1,
          "warning: Use 'cd ... || exit' or 'cd ... || return' in case cd fails. [SC2164]"},
     }},
    {"flake8.txt",
     "/src",
     {
         {"/src/tool.py", 1, 1, "F401 'os' imported but unused"},
         {"/src/tool.py", 2, 1, "E302 expected 2 blank lines, found 0"},
         {"/src/tool.py", 2, 7, "E201 whitespace after '('"},
         {"/src/tool.py", 2, 9, "E202 whitespace before ')'"},
         {"/src/tool.py", 4, 1,
          "E305 expected 2 blank lines after class or function definition, found 0"},
         {"/src/tool.py", 4, 7, "F821 undefined name 'undefined_name'"},
     }},
    // eslint -f unix names files absolutely; its summary line is no place.
    {"eslint_unix.txt",
     "/elsewhere",
     {
         {"/tmp/mk/cap/app.js", 1, 5,
          "'unused' is assigned a value but never used. [Error/no-unused-vars]"},
         {"/tmp/mk/cap/app.js", 2, 10, "'f' is defined but never used. [Error/no-unused-vars]"},
         {"/tmp/mk/cap/app.js", 3, 10, "'undefinedThing' is not defined. [Error/no-undef]"},
         {"/tmp/mk/cap/app.js", 3, 24, "Missing semicolon. [Warning/semi]"},
     }},
    // grep -n: the matched line is the text, its blanks kept; the last line
    // has no line end.
    {"grep_n.txt",
     "/src",
     {
         {"/src/broken.c", 4, 0, "    return y;"},
         {"/src/proj/main.c", 7, 0, "\treturn 0"},
         {"/src/tool.py", 3, 0, "    return x+1"},
     }},
    // rustc: the message is the line above the arrow; "= note:" joins it;
    // the summary lines are no places.
    {"rustc.txt",
     "/crate",
     {
         {"/crate/src/main.rs", 3, 13, "error[E0425]: cannot find value `y` in this scope"},
         {"/crate/src/types.rs", 3, 17, "error[E0308]: mismatched types"},
         {"/crate/src/warn.rs", 2, 9, "warning: unused variable: `unused`", 1},
     }},
};

TEST(DiagnosticParser, CapturedOutputOfEachTool) {
  for (const Capture& c : kCaptures) {
    SCOPED_TRACE(c.fixture);
    const std::vector<Diagnostic> got = parseDiagnostics(captured(c.fixture), c.startDir);
    ASSERT_EQ(got.size(), c.diagnostics.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE("diagnostic " + std::to_string(i + 1));
      const Expected& e = c.diagnostics[i];
      EXPECT_EQ(got[i].file, e.file);
      EXPECT_EQ(got[i].line, e.line);
      EXPECT_EQ(got[i].column, e.column);
      EXPECT_EQ(got[i].text, e.text);
      EXPECT_EQ(got[i].context.size(), e.context);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const std::vector<Diagnostic> got = parseDiagnostics(c.output, "/top");
    std::vector<std::pair<std::string, uint32_t>> places;
    for (const Diagnostic& d : got) places.emplace_back(d.file, d.line);
    EXPECT_EQ(places, c.places);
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
