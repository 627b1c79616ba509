// The command line read into what the program is asked to do, as a table of
// argument lists, with the options of the KAVRIN variable before them.
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavrin::frontend {
namespace {

struct ParseCase {
  const char* name;
  std::vector<const char*> args;
  Action action;
  std::string fileName = "";
  std::optional<StartPlace> place = std::nullopt;
  SaveForm form = SaveForm::kAsLoaded;
  std::vector<std::string> notOpened = {};
  std::string error = "";  // part of the error line
  bool showUsage = true;
};

void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

class ParseCommandLine : public ::testing::TestWithParam<ParseCase> {};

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
    EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(r.showUsage, c.showUsage);
  } else {
    EXPECT_EQ(r.error, "");
  }
}

const StartPlace kLine62{62, 1};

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
        ParseCase{"StandardInput", {"-"}, Action::kError, "", {}, {}, {}, "standard input", false},
        ParseCase{"LineZero", {"+0", "a"}, Action::kError, "", {}, {}, {}, "+0"},
        ParseCase{"LineNotANumber", {"+abc", "a"}, Action::kError, "", {}, {}, {}, "+abc"},
        ParseCase{"NoColumn", {"+3:", "a"}, Action::kError, "", {}, {}, {}, "+3:"},
        ParseCase{"SignedLine", {"+-3", "a"}, Action::kError, "", {}, {}, {}, "+-3"},
        ParseCase{"TwoColumns", {"+3:4:5", "a"}, Action::kError, "", {}, {}, {}, "+3:4:5"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HelpText, NamesEveryOptionAndWhereToReadMore) {
  const std::string help = helpText();
  for (const char* word : {"+LINE[:COL]", "--lf", "--crlf", "--keys", "-h, --help", "-V, --version",
                           "--", "man kavrin", "kavrin --keys"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  size_t start = 0;
  while (start < help.size()) {
    const size_t end = help.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "ends in a line end";
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

TEST(NotOpenedLine, NamesEachName) {
  EXPECT_EQ(notOpenedLine({"b"}), "kavrin edits one file; not opened: b");
  EXPECT_EQ(notOpenedLine({"b", "c d"}), "kavrin edits one file; not opened: b c d");
}

}  // namespace
}  // namespace kavrin::frontend
