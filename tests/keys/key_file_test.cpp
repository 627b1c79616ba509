// Key files: the export of the shipped tables reads back as they are, and
// every rule that keeps a table usable has a bad key file that breaks it,
// with the line and the message.
#include "keys/key_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/command_numbers.h"
#include "engine/base/installation_area.h"
#include "engine/loop/command_table.h"

namespace kavrin::keys {
namespace {

// Returned by value, so every call reads the area afresh and gives the caller tables of its own.
engine::KeyTables shipped() {
  return *engine::readKeyTables(engine::installationArea.data());
}

// The shipped key file with some of its lines replaced: each edit is a line
// start (up to the first blank) and the whole new line, "" to drop it.
std::string edited(std::vector<std::pair<std::string, std::string>> edits) {
  // The edits are taken by value because the loop marks the used ones, and the test cases they
  // come from are const.
  std::string in = writeKeyFile(shipped());
  std::string out;
  size_t pos = 0;
  while (pos < in.size()) {
    // Each line must end in a line break, the last one too: without it `find` gives npos, and npos
    // + 1 wraps `pos` back to 0.
    size_t end = in.find('\n', pos);
    std::string line = in.substr(pos, end - pos);
    pos = end + 1;
    bool replaced = false;
    for (auto& [start, with] : edits) {
      // The blank after the start makes it match a whole word, so "Find" does not hit the
      // FindReplace line. Once a line is replaced, the remaining edits are left for later lines.
      if (line.rfind(start + " ", 0) == 0 && !replaced) {
        // The new text may hold a line break itself, which is how one edit turns an Unassigned
        // line into two.
        if (!with.empty()) out += with + "\n";
        replaced = true;
        start = "\x01";  // each edit once
      }
    }
    if (!replaced) out += line + "\n";
  }
  return out;
}

// Counts from 1 and gives the first line that begins with `start` and a blank, or 0 if there is
// none. The text must end in a line break, as `edited` leaves it, for the search to stop.
int lineOf(const std::string& text, const std::string& start) {
  int n = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text.compare(pos, start.size() + 1, start + " ") == 0) return n;
    pos = text.find('\n', pos) + 1;
    ++n;
  }
  return 0;
}

TEST(KeyFile, TheExportOfTheShippedTablesReadsBackAsTheyAre) {
  const std::string text = writeKeyFile(shipped());
  KeyFile k = readKeyFile(text);
  // The message is built only when the expectation fails, so `findings[0]` is not touched while
  // the list is empty.
  EXPECT_TRUE(k.findings.empty()) << findingLine("x", k.findings[0]);
  EXPECT_TRUE(k.delimitersGiven);
  // Writing over a copy of the whole area lets the comparison also catch a byte changed outside
  // the tables.
  engine::AreaBytes a = engine::installationArea;
  engine::writeKeyTables(a.data(), k.tables);
  EXPECT_EQ(a, engine::installationArea);
}

// One broken rule: the edits that break it and the first finding they must lead to. Later findings
// are not compared.
struct BadKeyFile {
  const char* what;
  std::vector<std::pair<std::string, std::string>> edits;
  Finding::Kind kind;
  std::string line;  // the start of the line the finding names, "" for none
  std::string message;
  int lineNumber = 0;  // the line named, where `line` is not unique
};

// GoogleTest finds this by the type's namespace and prints the case by its description instead of
// as raw bytes.
void PrintTo(const BadKeyFile& c, std::ostream* os) {
  *os << c.what;
}

class BadKeyFiles : public ::testing::TestWithParam<BadKeyFile> {};

TEST_P(BadKeyFiles, SayTheLineAndTheReason) {
  const BadKeyFile& c = GetParam();
  const std::string text = edited(c.edits);
  KeyFile k = readKeyFile(text);
  // Must be an ASSERT: it leaves the test before `findings[0]` is read from an empty list.
  ASSERT_FALSE(k.findings.empty()) << text;
  const Finding& f = k.findings[0];
  EXPECT_EQ(f.kind, c.kind);
  EXPECT_EQ(f.text, c.message);
  // A given number goes first, then 0 for a finding that names no line, then the search. "a
  // command twice" needs the number: the search would stop at the first Find line, 66, while the
  // finding names 67.
  int expectedLine = c.lineNumber ? c.lineNumber : c.line.empty() ? 0 : lineOf(text, c.line);
  // A start that is not in the text gives 0, which would pass for a finding without a line; this
  // stops such a case.
  if (!c.line.empty()) {
    ASSERT_NE(expectedLine, 0) << text;
  }
  EXPECT_EQ(f.line, expectedLine);
  EXPECT_EQ(k.hasErrors(), c.kind == Finding::kError);
}

// Each case starts from the shipped file, so its expected text depends on the shipped bindings and
// their order. Byte counts follow the stored form: in ^Q^KF2 the control keys take one byte each
// and F2 takes two, which makes 4. The overlong delimiter list has 25 entries up to NUL and eight
// after it, hence 33.
const BadKeyFile kBadKeyFiles[] = {
    // Errors: nothing is written.
    {"a key of four bytes",
     {{"Find", "Find - ^Q^F^K^B"}},
     Finding::kError,
     "Find",
     "\"^Q^F^K^B\" is 4 bytes; a key sequence holds 1 to 3"},
    {"an extended key after two others",
     {{"Find", "Find - ^Q^KF2"}},
     Finding::kError,
     "Find",
     "\"^Q^KF2\" is 4 bytes; a key sequence holds 1 to 3"},
    // The eighth Unassigned line is the last of them, on line 65.
    {"more entries than commands",
     {{"Unassigned", "Unassigned - -\nUnassigned - -"}},
     Finding::kError,
     "Unassigned",
     "one Unassigned line too many: the tables hold at most 63 entries, one per command",
     65},
    {"a printable first byte",
     {{"Find", "Find - x"}},
     Finding::kError,
     "Find",
     "\"x\" begins with a printable character, which is always typed as text"},
    {"a printable first byte written as a byte",
     {{"Find", "Find <x41> ^Q^F"}},
     Finding::kError,
     "Find",
     "\"<x41>\" begins with a printable character, which is always typed as text"},
    {"a byte with a letter for its second hex digit",
     {{"Find", "Find - ^Q<x1z>"}},
     Finding::kError,
     "Find",
     "\"<x1z>\" is no byte; write a byte as <xHH>"},
    {"A among the delimiters",
     {{"Delimiters", "Delimiters < > , [ ] . * + - / $ : = ( ) { } ^ # \\ A ; Tab Blank NUL"}},
     Finding::kError,
     "Delimiters",
     "\"A\" cannot be a delimiter: it ends the list"},
    {"delimiters beyond their area",
     {{"Delimiters",
       "Delimiters < > , [ ] . * + - / $ : = ( ) { } ^ # \\ ' ; Tab Blank NUL "
       "! % & ? @ _ ` |"}},
     Finding::kError,
     "Delimiters",
     "33 delimiters do not fit: their area holds 31"},
    {"delimiters that move the blank-only set",
     {{"Delimiters", "Delimiters < > , Tab Blank NUL"}},
     Finding::kError,
     "Delimiters",
     "the delimiters must end with Blank NUL as their 24th and 25th, which the space-filling Tab "
     "reads as its own set; this list has 6"},
    {"Quit without a key",
     {{"Quit", "Quit - -"}},
     Finding::kError,
     "Quit",
     "Quit has no key: there would be no way out"},
    {"Quit's line missing",
     {{"Quit", ""}},
     Finding::kError,
     "",
     "Quit has no key: there would be no way out"},
    {"an unknown command",
     {{"Find", "Fnd - ^Q^F"}},
     Finding::kError,
     "Fnd",
     "no command is called \"Fnd\""},
    {"a command twice",
     {{"FindReplace", "Find - ^Q^A"}},
     Finding::kError,
     "Find",
     "Find is given twice (first on line 66)",
     67},
    {"a word that is no key",
     {{"Find", "Find - Ctrl-Q"}},
     Finding::kError,
     "Find",
     "\"Ctrl-Q\" is no key kavrin knows"},
    {"two keys in one column",
     {{"Find", "Find ^Q^F F2 F3"}},
     Finding::kError,
     "Find",
     "expected a command name, its primary key and its secondary key (\"-\" for none), found 4 "
     "words"},
    // Warnings: written only with --force.
    {"a prefix shadows a later entry",
     {{"InsertLine", "InsertLine - ^K"}},
     Finding::kWarning,
     "BlockBegin",
     "^K^B of BlockBegin is never reached: ^K of InsertLine comes first in the secondary table"},
    {"a longer earlier entry shadows its prefix",
     {{"Find", "Find - ^K"}},
     Finding::kWarning,
     "Find",
     "^K of Find is never reached: ^K^B of BlockBegin comes first in the secondary table"},
    {"both tables bind a key to different commands",
     {{"Find", "Find - Left"}},
     Finding::kWarning,
     "Find",
     "Left is bound to CharLeft in the primary table and to Find in the secondary; the "
     "primary wins"},
    {"a command left without a key",
     {{"Find", "Find - -"}},
     Finding::kWarning,
     "Find",
     "Find has no key"},
    // A note: written, and said.
    {"a letter after a prefix",
     {{"Find", "Find - ^QF"}},
     Finding::kNote,
     "Find",
     "\"^QF\" written as \"^Q^F\": a letter after the first key is matched as its control code"},
};

// Without a name function the tests are numbered by position, so a case put in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(, BadKeyFiles, ::testing::ValuesIn(kBadKeyFiles));

// Asks only for no errors, since a letter after a prefix may leave a note.
TEST(KeyFile, ALetterAfterAPrefixIsStoredAsItsControlCode) {
  KeyFile k = readKeyFile(edited({{"Find", "Find F2 ^qf"}}));
  EXPECT_FALSE(k.hasErrors());
  // A control code is the low five bits of the letter, in either case: q is 0x71 and gives 0x11, f
  // is 0x66 and gives 0x06.
  EXPECT_EQ(k.tables.secondary[engine::kFind], (engine::KeySequence{2, {0x11, 0x06}}));
  // The first column fills the primary table. An extended key is stored as a zero byte and its
  // code, so its length is 2.
  EXPECT_EQ(k.tables.primary[engine::kFind], (engine::KeySequence{2, {0x00, 0x3C}}));
}

// The empty replacement drops the line. Unlike a missing Quit line this leaves no finding at all,
// and `delimitersGiven` alone tells that the file had no list.
TEST(KeyFile, WithoutADelimitersLineTheProgramsStay) {
  KeyFile k = readKeyFile(edited({{"Delimiters", ""}}));
  EXPECT_TRUE(k.findings.empty());
  EXPECT_FALSE(k.delimitersGiven);
}

}  // namespace
}  // namespace kavrin::keys
