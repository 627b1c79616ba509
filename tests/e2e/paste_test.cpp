// Bracketed paste on the real program: pasted text goes in as the text it is,
// whatever bytes it holds, and typing around it stays typing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

const std::string kSavePrompt =
    "Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ";

struct PasteCase {
  const char* name;
  const char* before;  // the file's bytes; nullptr: no file
  const char* typedFirst;
  std::string pasted;
  const char* typedAfter;
  std::string saved;  // the file's bytes afterwards
};

void PrintTo(const PasteCase& c, std::ostream* os) {
  *os << c.name;
}

class Paste : public ::testing::TestWithParam<PasteCase> {};

TEST_P(Paste, IsInsertedAsTheTextItIs) {
  const PasteCase& c = GetParam();
  TempDir dir;
  if (c.before) dir.write("notes.txt", c.before);
  PtySession s({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path()});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 1") != std::string::npos; }))
      << s.dump();
  s.sendKeys(c.typedFirst);
  s.paste(c.pasted);
  s.sendKeys(c.typedAfter);
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("yn");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), c.saved);
}

std::string manyLines() {
  std::string s;
  for (int i = 0; i < 300; ++i) s += "pasted line " + std::to_string(i) + " of some length\n";
  return s;
}

std::string manyLinesSaved() {
  std::string s;
  for (int i = 0; i < 300; ++i) s += "pasted line " + std::to_string(i) + " of some length\n";
  return s;
}

// A new file is an LF and UTF-8 file; the one file given has CR LF and
// keeps them.
const PasteCase kPasteCases[] = {
    {"LineFeeds", nullptr, "", "one\ntwo\nthree", "", "one\ntwo\nthree"},
    {"CarriageReturns", nullptr, "", "one\rtwo\rthree", "", "one\ntwo\nthree"},
    {"CrLfIsOneLineBreak", nullptr, "", "one\r\ntwo\r\nthree", "", "one\ntwo\nthree"},
    {"BlankLinesStay", nullptr, "", "a\n\nb\r\r\nc\r\n", "", "a\n\nb\n\nc\n"},
    {"IntoTheMiddleOfALine", "xy\r\n", "^D", "1\n2", "", "x1\r\n2y\r\n"},
    // Control bytes, a cursor key's bytes and ^K^D: entered, never run.
    {"NoPastedByteRunsACommand", nullptr, "",
     "a\tb\x01"
     "c\x1b[Ad\x0b\x04"
     "e\x7f"
     "f\x19",
     "",
     "a\tb\x01"
     "c\x1b[Ad\x0b\x04"
     "e\x7f"
     "f\x19"},
    {"TabsInTheDefaultTabMode", nullptr, "", "\tx\n\t\ty", "", "\tx\n\t\ty"},
    {"CharactersBeyondAscii", nullptr, "", "caf\u00e9 \u00bd \u2591", "",
     "caf\u00e9 \u00bd \u2591"},
    // With auto-indent on, an indented block keeps its own indentation.
    {"AutoIndentDoesNotStack", nullptr, "^Q^I", "    a\n    b\n      c\n    d", "",
     "    a\n    b\n      c\n    d"},
    // Typing after the paste is typing again: Enter indents, Left moves.
    {"TypingAroundAPaste", nullptr, "^Q^I", "  ab", "<Enter>c<Left>X", "  ab\n  Xc"},
    {"ALongPaste", nullptr, "", manyLines(), "", manyLinesSaved()},
};

INSTANTIATE_TEST_SUITE_P(, Paste, ::testing::ValuesIn(kPasteCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace kavrin::testing
