// The command line read into what the program is asked to do, as a table of
// argument lists, with the options of the KAVRIN variable before them.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavrin::frontend {
namespace {

// Rows fill this in by position, so a field added or moved in the middle shifts the values of
// every longer row. The fields with defaults come last, which lets a row stop early: "Nothing"
// gives just a name, an empty list and kUsage, and so also expects no file name, no place and
// kAsLoaded.
struct ParseCase {
  const char* name;
  std::vector<const char*> args;
  Action action;
  std::string fileName = "";
  // Both std::nullopt and the {} of the error rows mean that no place is expected.
  std::optional<StartPlace> place = std::nullopt;
  // The default holds only where a row stops before this field. A row that writes {} here, as the
  // error rows do, gets the enumerator with value 0 instead.
  SaveForm form = SaveForm::kAsLoaded;
  std::vector<std::string> notOpened = {};
  // Compared only when action is kError; for other actions the parsed error must be empty.
  std::string error = "";  // part of the error line
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. A failing row is then reported by its name instead of a dump of its bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

// The file name, place, form and further names are checked for errors too. For {"--bogus", "a"}
// the row expects an empty fileName, so a name standing after the bad option must not be taken
// over.
TEST_P(ParseCommandLine, Reads) {
  const ParseCase& c = GetParam();
  const CommandLine r = parseCommandLine(c.args);
  EXPECT_EQ(r.action, c.action);
  EXPECT_EQ(r.fileName, c.fileName);
  EXPECT_EQ(r.choices.place, c.place);
  EXPECT_EQ(r.choices.form, c.form);
  EXPECT_EQ(r.notOpened, c.notOpened);
  if (c.action == Action::kError) {
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    // Holds for a line end at the very end as well: the message comes without one.
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
  } else {
    EXPECT_EQ(r.error, "");
  }
}

// A place given without a column means column 1, so "+62" reads as {62, 1}.
const StartPlace kLine62{62, 1};

// The empty first argument leaves out the prefix, giving names such as
// ParseCommandLine.Reads/OneName; the lambda takes the last part from the row, so row names must
// be unique and usable in a test name. The first file name ends the options: {"a", "--help", "b"}
// edits a and lists --help and b as not opened. A later place replaces the earlier one whole, so
// "+3" then "+9:2" gives {9, 2}, and a line number too big for the type becomes its largest value,
// ~0UL.
INSTANTIATE_TEST_SUITE_P(
    , ParseCommandLine,
    ::testing::Values(
        ParseCase{"Nothing", {}, Action::kUsage},
        ParseCase{"OneName", {"notes.txt"}, Action::kEdit, "notes.txt"},
        ParseCase{"NameWithBlanks", {"my notes"}, Action::kEdit, "my notes"},
        ParseCase{"ShortHelp", {"-h"}, Action::kHelp},
        ParseCase{"LongHelp", {"--help"}, Action::kHelp},
        ParseCase{"HelpWinsWhereItStands", {"-h", "--bogus", "a"}, Action::kHelp},
        ParseCase{"ShortVersion", {"-V"}, Action::kVersion},
        ParseCase{"LongVersion", {"--version"}, Action::kVersion},
        ParseCase{"Keys", {"--keys"}, Action::kKeys},
        // As less and git start an editor: $VISUAL +LINE FILE.
        ParseCase{"Line", {"+62", "notes.txt"}, Action::kEdit, "notes.txt", kLine62},
        ParseCase{"LineAndColumn", {"+3:14", "a"}, Action::kEdit, "a", StartPlace{3, 14}},
        ParseCase{"LastPlaceWins", {"+3", "+9:2", "a"}, Action::kEdit, "a", StartPlace{9, 2}},
        ParseCase{"HugeLineIsTheLast",
                  {"+99999999999999999999999", "a"},
                  Action::kEdit,
                  "a",
                  StartPlace{~0UL, 1}},
        ParseCase{"PlaceWithoutName", {"+5"}, Action::kUsage},
        ParseCase{"Lf", {"--lf", "a"}, Action::kEdit, "a", std::nullopt, SaveForm::kLf},
        ParseCase{"CrLf", {"--crlf", "a"}, Action::kEdit, "a", std::nullopt, SaveForm::kCrLf},
        ParseCase{"LastFormWins",
                  {"--crlf", "--lf", "a"},
                  Action::kEdit,
                  "a",
                  std::nullopt,
                  SaveForm::kLf},
        ParseCase{"OptionsOnlyIsUsage", {"--lf"}, Action::kUsage},
        ParseCase{"DashDashEndsOptions", {"--", "-notes"}, Action::kEdit, "-notes"},
        ParseCase{"DashDashThenPlus", {"+2", "--", "+3"}, Action::kEdit, "+3", StartPlace{2, 1}},
        ParseCase{"DashDashAlone", {"--"}, Action::kUsage},
        ParseCase{"OptionsAfterTheNameAreNames",
                  {"a", "--help", "b"},
                  Action::kEdit,
                  "a",
                  std::nullopt,
                  SaveForm::kAsLoaded,
                  {"--help", "b"}},
        ParseCase{"FurtherNames",
                  {"a", "b", "c"},
                  Action::kEdit,
                  "a",
                  std::nullopt,
                  SaveForm::kAsLoaded,
                  {"b", "c"}},
        ParseCase{"PlusAloneIsAName", {"+"}, Action::kEdit, "+"},
        ParseCase{"UnknownLong", {"--bogus", "a"}, Action::kError, "", {}, {}, {}, "--bogus"},
        ParseCase{"UnknownShort", {"-x"}, Action::kError, "", {}, {}, {}, "-x"},
        ParseCase{"ShortOptionsDoNotCombine", {"-hV"}, Action::kError, "", {}, {}, {}, "-hV"},
        ParseCase{"StandardInput", {"-"}, Action::kError, "", {}, {}, {}, "standard input"},
        ParseCase{"LineZero", {"+0", "a"}, Action::kError, "", {}, {}, {}, "+0"},
        ParseCase{"LineNotANumber", {"+abc", "a"}, Action::kError, "", {}, {}, {}, "+abc"},
        ParseCase{"NoColumn", {"+3:", "a"}, Action::kError, "", {}, {}, {}, "+3:"},
        ParseCase{"SignedLine", {"+-3", "a"}, Action::kError, "", {}, {}, {}, "+-3"},
        ParseCase{"TwoColumns", {"+3:4:5", "a"}, Action::kError, "", {}, {}, {}, "+3:4:5"}),
    [](const auto& test) { return std::string(test.param.name); });

using instance::ModeChoice;

// The options of the KAVRIN variable come first; the command line's win.
struct VariableCase {
  const char* name;
  // Handed to the parser as a plain string; the test neither reads nor changes the environment.
  const char* variable;
  std::vector<const char*> args;
  // Has no default, so a row has to give it before it can name a form or an error.
  ModeChoice modes;
  SaveForm form = SaveForm::kAsLoaded;
  // Also chooses the branch of the test: left empty, the row expects an edit.
  std::string error = "";  // the whole error line, when there is one
};

void PrintTo(const VariableCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionsVariable : public ::testing::TestWithParam<VariableCase> {};

TEST_P(OptionsVariable, IsReadBeforeTheCommandLine) {
  const VariableCase& c = GetParam();
  const CommandLine r = parseCommandLine(c.args, c.variable);
  if (!c.error.empty()) {
    EXPECT_EQ(r.action, Action::kError);
    // Compared whole, unlike in ParseCase, because the "in KAVRIN:" part tells the user which of
    // the two sources holds the bad option.
    EXPECT_EQ(r.error, c.error);
    // The modes and form of an error row are not checked; they are written there only to reach the
    // error field by position.
    return;
  }
  EXPECT_EQ(r.action, Action::kEdit) << r.error;
  EXPECT_EQ(r.choices.modes, c.modes);
  EXPECT_EQ(r.choices.form, c.form);
}

// In "TheCommandLineWins" the variable sets indent, tabs and LF. The command line then replaces
// indent and the form, while tabs, which it does not mention, stays on: sources are merged option
// by option. The last four rows hold words that are refused in the variable, three of which the
// command line accepts: a file name, a place and --help.
INSTANTIATE_TEST_SUITE_P(
    , OptionsVariable,
    ::testing::Values(
        VariableCase{"NoVariable", "", {"a"}, {}},
        VariableCase{"Tabs", "", {"--tabs", "a"}, {.tabs = true}},
        VariableCase{"NoTabs", "", {"--no-tabs", "a"}, {.tabs = false}},
        VariableCase{"Indent", "", {"--indent", "a"}, {.indent = true}},
        VariableCase{"NoIndent", "", {"--no-indent", "a"}, {.indent = false}},
        VariableCase{"LastOnTheLineWins", "", {"--tabs", "--no-tabs", "a"}, {.tabs = false}},
        VariableCase{"FromTheVariable", "--indent --lf", {"a"}, {.indent = true}, SaveForm::kLf},
        VariableCase{"BlanksAndTabsBetween",
                     " \t--tabs\t \t--no-indent  ",
                     {"a"},
                     {.tabs = true, .indent = false}},
        VariableCase{"TheCommandLineWins",
                     "--indent --tabs --lf",
                     {"--no-indent", "--crlf", "a"},
                     {.tabs = true, .indent = false},
                     SaveForm::kCrLf},
        VariableCase{"UnknownInTheVariable",
                     "--tabs --bogus",
                     {"a"},
                     {},
                     SaveForm::kAsLoaded,
                     "kavrin: in KAVRIN: unknown option --bogus"},
        VariableCase{"AFileNameInTheVariable",
                     "notes.txt",
                     {"a"},
                     {},
                     SaveForm::kAsLoaded,
                     "kavrin: in KAVRIN: unknown option notes.txt"},
        VariableCase{"APlaceInTheVariable",
                     "+3",
                     {"a"},
                     {},
                     SaveForm::kAsLoaded,
                     "kavrin: in KAVRIN: +3 belongs on the command line"},
        VariableCase{"HelpInTheVariable",
                     "--help",
                     {"a"},
                     {},
                     SaveForm::kAsLoaded,
                     "kavrin: in KAVRIN: --help belongs on the command line"}),
    [](const auto& test) { return std::string(test.param.name); });

// A bad variable does not stand in the way of help, the version or the
// usage line, and a bad command line is said first.
TEST(OptionsVariableErrors, AreSaidOnlyWhenAFileIsEdited) {
  const std::vector<const char*> help = {"--help"}, none = {}, bad = {"--bogus", "a"};
  EXPECT_EQ(parseCommandLine(help, "--bogus").action, Action::kHelp);
  EXPECT_EQ(parseCommandLine(none, "--bogus").action, Action::kUsage);
  // With both sources bad, the error names --bogus alone and --worse goes unmentioned.
  EXPECT_EQ(parseCommandLine(bad, "--worse").error, "kavrin: unknown option --bogus");
  const std::vector<const char*> file = {"a"};
  EXPECT_TRUE(parseCommandLine(file, "--pc").choices.pc) << "a setting like the others";
}

TEST(HelpText, NamesEveryOptionAndWhereToReadMore) {
  const std::string help = helpText();
  for (const char* word :
       {"+LINE[:COL]", "--lf", "--crlf", "--tabs", "--no-tabs", "--indent", "--no-indent", "KAVRIN",
        "F1", "--keys", "-h, --help", "-V, --version", "--", "man kavrin", "kavrin --keys"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  // Walks the text line by line, with start on the first character of a line and end on its line
  // end.
  size_t start = 0;
  while (start < help.size()) {
    const size_t end = help.find('\n', start);
    // Has to be an ASSERT, which leaves the test. With end at npos, end + 1 would wrap to 0 and
    // the loop would begin again at the first line without end.
    ASSERT_NE(end, std::string::npos) << "ends in a line end";
    // The line end is not counted, so 79 characters fit and 80 fail.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

// Names are joined by single blanks without quotes, so "b" and "c d" read as "b c d".
TEST(NotOpenedLine, NamesEachName) {
  EXPECT_EQ(notOpenedLine({"b"}), "kavrin edits one file; not opened: b");
  EXPECT_EQ(notOpenedLine({"b", "c d"}), "kavrin edits one file; not opened: b c d");
}

}  // namespace
}  // namespace kavrin::frontend
