// Linux text files come back as they went in: the form found by Load is the
// form Save and the block files write, over real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/workspace.h"
#include "instance/editor_instance.h"
#include "platform/cp437.h"
#include "support/editor_fixture.h"
#include "support/map_texts.h"

namespace kavrin::instance {
namespace {

namespace fs = std::filesystem;
using kavrin::testing::EditorFixture;

struct Sample {
  const char* name;
  std::string bytes;
};

// Each comes back byte for byte: an end-of-file mark only where it had one.
const Sample kSamples[] = {
    {"ShellScript", "#!/bin/sh\nset -e\necho \"hi $1\"\n"},
    {"MakefileWithTabs", "all: x\n\tcc -o x x.c\n\nclean:\n\trm -f x\n"},
    {"Utf8ReadmeWithAccents",
     "# Caf\xC3\xA9\n\nNa\xC3\xAFve r\xC3\xA9sum\xC3\xA9, \xC3\xBC"
     "ber.\n"},
    {"CrLfFromAnotherSystem", "line one\r\nline two\r\n"},
    {"MixedLineEnds", "a\r\nb\nc\r\n"},
    {"LoneCr", "progress 10%\rprogress 100%\n"},
    {"NoFinalLineBreak", "last line without a break"},
    {"EndOfFileMark", "dos text\nsecond\n\x1A"},
    {"CrLfWithItsMark", "x\r\ny\r\n\x1A"},
    {"PcBytesWithoutAMark", "caf\x82\r\n"},
    {"EuroSign", "price: 5 \xE2\x82\xAC\nnext\n"},
    // Characters the PC set lacks, each given a byte of the file's map.
    {"ReadmeWithQuotesAndDashes",
     "# Notes\n\nCopyright \xC2\xA9 2024 \xE2\x80\x94 \xE2\x80\x98quoted\xE2\x80\x99, "
     "\xE2\x80\x9C"
     "double\xE2\x80\x9D\xE2\x80\xA6\n"},
    {"CzechText",
     "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBEllu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\n"
     "\xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
     "belsk\xC3\xA9 \xC3\xB3"
     "dy\n"},
    {"RussianText",
     "\xD0\xA1\xD1\x8A\xD0\xB5\xD1\x88\xD1\x8C \xD0\xB6\xD0\xB5 \xD0\xB5\xD1\x89\xD1\x91\n"
     "\xD1\x8D\xD1\x82\xD0\xB8\xD1\x85 \xD0\xBC\xD1\x8F\xD0\xB3\xD0\xBA\xD0\xB8\xD1\x85\n"},
    {"GreekText",
     "\xCE\x93\xCE\xB1\xCE\xB6\xCE\xAD\xCE\xB5\xCF\x82 \xCE\xBA\xCE\xB1\xE1\xBD\xB6\n"
     "\xCE\xBC\xCF\x85\xCF\x81\xCF\x84\xCE\xB9\xE1\xBD\xB2\xCF\x82\n"},
    {"CjkAndEmoji", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n\xF0\x9F\x98\x80 ok \xF0\x9F\x91\x8D\n"},
    {"CombiningMarks", "e\xCC\x81 a\xCC\x8A\nn\xCC\x83o\xCC\x88\n"},
    {"CrLfWithMappedCharacters", "one \xE2\x80\x94 two\r\nthree\r\n"},
};

class RoundTrip : public ::testing::TestWithParam<Sample> {};

TEST_P(RoundTrip, LoadAndSaveGiveTheFileBack) {
  const Sample& s = GetParam();
  EditorFixture f;
  f.load(s.bytes);
  EXPECT_EQ(f.run(""), -1);
  ASSERT_EQ(f.ed.Save(false), kSaved);
  EXPECT_EQ(EditorFixture::readFile(f.file()), s.bytes);
}

// The file read in as a block at the end of itself and written out again
// gives the same bytes: the block files follow the edited file's form.
TEST_P(RoundTrip, ReadBlockAndWriteBlockGiveTheFileBack) {
  const Sample& s = GetParam();
  EditorFixture f;
  EditorFixture::writeFile(f.dir() / "copy", s.bytes);
  f.load(s.bytes);
  f.run("^Q^C^KRcopy<Enter>^KWout<Enter>");
  EXPECT_EQ(EditorFixture::readFile(f.dir() / "out"), s.bytes);
}

INSTANTIATE_TEST_SUITE_P(, RoundTrip, ::testing::ValuesIn(kSamples),
                         [](const auto& test) { return std::string(test.param.name); });

// The files of other languages, one character typed at the end of their
// second line: git sees that one line changed and nothing else.
class OneEdit : public ::testing::TestWithParam<Sample> {};

// What `git diff --numstat` says of two files: "ADDED\tREMOVED\t..." lines.
std::string numstat(const std::filesystem::path& before, const std::filesystem::path& after) {
  const std::string command =
      "git diff --no-index --numstat " + before.string() + " " + after.string();
  FILE* diff = ::popen(command.c_str(), "r");
  if (!diff) return "popen failed";
  char line[4096] = {};
  std::string out;
  while (std::fgets(line, sizeof line, diff)) out += line;
  ::pclose(diff);
  return out;
}

TEST_P(OneEdit, GivesAOneLineDiff) {
  const Sample& s = GetParam();
  EditorFixture f;
  EditorFixture::writeFile(f.dir() / "before", s.bytes);
  f.load(s.bytes);
  f.run("<Down><End>x");
  ASSERT_EQ(f.ed.Save(false), kSaved);
  const std::string out = numstat(f.dir() / "before", f.file());
  EXPECT_EQ(out.substr(0, 4), "1\t1\t") << out;
}

INSTANTIATE_TEST_SUITE_P(, OneEdit, ::testing::ValuesIn(std::end(kSamples) - 7, std::end(kSamples)),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(FileForms, OneEditGivesAOneLineDiff) {
  EditorFixture f;
  const std::string script = "#!/bin/sh\n# d\xC3\xA9j\xC3\xA0 vu\nset -e\necho one\necho two\n";
  EditorFixture::writeFile(f.dir() / "before", script);
  f.load(script);
  // Through the first line (where a CR LF used to stick), an edit on the
  // third, and back up to the second.
  f.run("<Down><Down><End>x<Up><Up><Down>");
  ASSERT_EQ(f.ed.Save(false), kSaved);
  const std::string out = numstat(f.dir() / "before", f.file());
  EXPECT_EQ(out.substr(0, 4), "1\t1\t") << out;
  EXPECT_EQ(EditorFixture::readFile(f.file()),
            "#!/bin/sh\n# d\xC3\xA9j\xC3\xA0 vu\nset -ex\necho one\necho two\n");
}

// n lines of ten characters each, with LF and with CR LF line ends.
std::string lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "123456789\n";
  return s;
}
std::string crlfLines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "123456789\r\n";
  return s;
}

struct BlockCase {
  const char* what;
  std::string edited;  // the edited file
  std::string block;   // the block file read in at the start
  std::string text;    // the text as held afterwards
};

TEST(FileForms, ReadBlockTakesItsFileByTheRulesOfLoad) {
  const BlockCase cases[] = {
      {"LF and UTF-8 into a PC file", "pc\r\n", "\xC3\xA9\nx\n", "\x82\r\nx\r\npc\r\n"},
      {"PC bytes as they are", "a\n", "\x82\r\n", "\x82\r\na\r\n"},
      {"a block's mark ends it", "a\n",
       "b\nc\x1A"
       "d",
       "b\r\nca\r\n"},
      // A ^Z further from the end than a mark is looked for is text, as in
      // the edited file.
      {"a ^Z far from the end is text", "a\n", "b\x1A\n" + lines(60),
       "b\x1A\r\n" + crlfLines(60) + "a\r\n"},
      // The edited file must stay valid UTF-8: the block's UTF-8 stays UTF-8.
      {"UTF-8 into a file kept as bytes for its UTF-8", testing::beyondTheMap() + "\n",
       "\xC3\xA9\n", "\xC3\xA9\r\n" + testing::beyondTheMap("\r\n") + "\r\n"},
      // Characters outside the PC set take bytes of the text's map: the em
      // dash the one it has, the euro sign a new one.
      {"UTF-8 into a UTF-8 file", "\xE2\x80\x94\n", "\xE2\x82\xAC\xE2\x80\x94\n",
       "\xB1\xB0\r\n\xB0\r\n"},
      // The PC character of a byte the text gave away takes another byte.
      {"PC bytes into a UTF-8 file", "\xE2\x80\x94\n", "\xB0\r\n", "\xB1\r\n\xB0\r\n"},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    EditorFixture::writeFile(f.dir() / "block", c.block);
    f.load(c.edited);
    f.run("^KRblock<Enter>");
    EXPECT_EQ(f.text(), c.text);
  }
}

// A block whose characters the text's map cannot all hold is refused with
// the reason, and nothing of it is inserted; the text saves as it was.
TEST(FileForms, ReadBlockIntoAFullMapIsRefusedWhole) {
  std::string full;
  for (char32_t ch = 0x400; ch < 0x400 + 127; ++ch) platform::appendUtf8(full, ch);
  EditorFixture f;
  EditorFixture::writeFile(f.dir() / "block", "ok \xE2\x80\x94\n");
  f.load(full + "\n");
  ASSERT_EQ(f.ed.form.characters, Characters::kUtf8);
  f.console.type("^KRblock<Enter>");
  std::string shown;
  f.console.then([&] { shown = f.console.screen().rowText(0); });
  f.run("<Esc>");
  EXPECT_NE(shown.find("No room in the text for the block's characters"), std::string::npos)
      << shown;
  EXPECT_EQ(f.ed.Save(false), 0);
  EXPECT_EQ(EditorFixture::readFile(f.file()), full + "\n");
}

// A caller reads the text's bytes as characters through the instance, and
// finds the byte of a character the same way.
TEST(FileForms, TheInstanceTellsEachBytesCharacterAndBack) {
  EditorFixture f;
  f.load("caf\xC3\xA9 \xE2\x80\x94\n");
  const int dash = f.ed.ByteOf(U'\u2014');
  ASSERT_GE(dash, 0x80);
  EXPECT_EQ(f.text(), "caf\x82 " + std::string(1, static_cast<char>(dash)) + "\r\n");
  EXPECT_EQ(f.ed.CharacterOf(static_cast<uint8_t>(dash)), U'\u2014');
  EXPECT_EQ(f.ed.ByteOf(U'\u00E9'), 0x82);
  EXPECT_EQ(f.ed.CharacterOf(0x82), U'\u00E9');
  EXPECT_EQ(f.ed.ByteOf(U'\u20AC'), -1);
  EXPECT_EQ(f.ed.ByteOf(U'a'), 'a');
}

TEST(FileForms, NewFilesAreLfAndUtf8) {
  EditorFixture f;
  f.loadNoFile();
  EXPECT_EQ(f.ed.form, FileForm{});
  f.run("caf<x82><Enter>x");
  ASSERT_EQ(f.ed.Save(false), kSaved);
  EXPECT_EQ(EditorFixture::readFile(f.file()), "caf\xC3\xA9\nx");
}

TEST(FileForms, ForcedFormsAreWrittenOnSave) {
  EditorFixture f;
  f.load("a\nb\n");
  f.run("");
  f.ed.form.forceCrLf();
  ASSERT_EQ(f.ed.Save(false), kSaved);
  EXPECT_EQ(EditorFixture::readFile(f.file()), "a\r\nb\r\n") << "and no end-of-file mark";

  EditorFixture g;
  g.load("a\r\nb\r\n");
  g.run("");
  g.ed.form.forceLf();
  ASSERT_EQ(g.ed.Save(false), kSaved);
  EXPECT_EQ(EditorFixture::readFile(g.file()), "a\nb\n");
}

std::string repeated(std::string_view piece, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

// The limit is on the text as the editor holds it.
TEST(FileForms, SizeLimitIsOnTheTextAsHeld) {
  const struct {
    const char* what;
    std::string bytes;
    uint16_t result;
    std::string problem;
  } cases[] = {
      // 1,000 lines of 63 characters: 64,000 bytes, 65,000 as edited.
      {"LF file that grows past the limit", repeated(std::string(63, 'x') + "\n", 1000), kTooLarge,
       " (65,000 bytes as edited; the limit is 64,380)"},
      {"a full text saved with its mark opens again", std::string(64380, 'x') + "\x1A", kLoaded,
       ""},
      {"one byte more does not", std::string(64381, 'x') + "\x1A", kTooLarge,
       " (64,381 bytes as edited; the limit is 64,380)"},
      {"UTF-8 of twice the size fits as PC bytes", repeated("\xC3\xA9", engine::kTextLimit),
       kLoaded, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EditorFixture f;
    ASSERT_EQ(f.ed.Init(f.console, engine::kWorkspaceSize, 1, 1, 80, 24, 1, "",
                        EditorFixture::kNoExitKeys, nullptr),
              0);
    EditorFixture::writeFile(f.file(), c.bytes);
    EXPECT_EQ(f.ed.Load(f.file().string()), c.result);
    EXPECT_EQ(f.ed.LoadProblem(), c.problem);
  }
}

TEST(FileForms, FilePlacesAreOffsetsInTheTextAsHeld) {
  EditorFixture f;
  f.load("int x;\n\xC3\xA9t\xC3\xA9 = 1;\n");
  // Line 2, column 7 on disk is the "=" behind two characters of two bytes.
  const uint16_t at = f.ed.OffsetOfFilePlace(2, 7);
  EXPECT_EQ(at, 12);
  EXPECT_EQ(f.ed.text()[at], '=');
  EXPECT_EQ(f.ed.OffsetOfFilePlace(9, 1), f.params().textEnd.value());
}

}  // namespace
}  // namespace kavrin::instance
