// What a typed or pasted character does in each form of file, in the text and
// in the answers of prompts, the notice of the form at the start of a run,
// and block reads that must not wait.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using testing::EditorFixture;

struct TypedCase {
  const char* what;
  std::string file;  // the edited file's bytes
  const char* keys;
  std::string text;  // the text as held afterwards
  int bells;
  bool modified;
};

const TypedCase kTypedCases[] = {
    {"UTF-8 file: an accent goes in as its PC byte", "caf\xC3\xA9\n", "<x82>",
     "\x82"
     "caf\x82\r\n",
     0, true},
    {"PC file: as today", "caf\x82\r\n", "<x82>",
     "\x82"
     "caf\x82\r\n",
     0, true},
    {"no PC byte: a beep, nothing changes", "abc\n", "<NoPcChar>", "abc\r\n", 1, false},
    {"no PC byte in a PC file too", "abc\r\n", "<NoPcChar>", "abc\r\n", 1, false},
    // Its UTF-8 must stay valid: no PC byte beyond ASCII goes in.
    {"file kept as bytes for its UTF-8: beyond ASCII beeps", "5 \xE2\x82\xAC\n", "<x82>x^P<x82>",
     "x5 \xE2\x82\xAC\r\n", 2, true},
    {"Latin-1 file takes PC bytes as today", "caf\xE9\n", "<x82>",
     "\x82"
     "caf\xE9\r\n",
     0, true},
};

class TypedCharacters : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCharacters, FollowTheFileForm) {
  const TypedCase& c = GetParam();
  EditorFixture f;
  f.load(c.file);
  f.run(c.keys);
  EXPECT_EQ(f.text(), c.text);
  EXPECT_EQ(f.console.bells(), c.bells);
  EXPECT_EQ(f.ed.IsModified(), c.modified);
}

INSTANTIATE_TEST_SUITE_P(, TypedCharacters, ::testing::ValuesIn(kTypedCases));

// The answers of Find and Replace follow the rule of the text they are
// matched against or put into; a block file name is not part of the text and
// takes its bytes in every file.
enum class Answer { kFind, kReplace, kBlockFileName };

struct PromptCase {
  const char* what;
  std::string file;
  const char* keys;
  Answer answer;
  std::string shouldHold;  // the answer afterwards
  std::string text;        // the text as held afterwards
  int bells;
};

const PromptCase kPromptCases[] = {
    {"kept as bytes for its UTF-8: a Find answer beyond ASCII beeps", "a \xE2\x82\xAC\n",
     "^QF<x82>a^P<x82><Enter><Enter>", Answer::kFind, "a", "a \xE2\x82\xAC\r\n", 2},
    {"a refused byte leaves the offered answer as it was", "a \xE2\x82\xAC\n",
     "^QFa<Enter><Enter>^QF<x82><Enter><Enter><Esc>", Answer::kFind, "a", "a \xE2\x82\xAC\r\n", 1},
    {"so does the Replace answer", "a \xE2\x82\xAC\n", "^QAa<Enter><x82>b<Enter>N<Enter>",
     Answer::kReplace, "b", "b \xE2\x82\xAC\r\n", 1},
    {"a UTF-8 file: the PC byte goes in and is found", "caf\xC3\xA9\n", "^QF<x82><Enter><Enter>!",
     Answer::kFind, "\x82", "caf\x82!\r\n", 0},
    {"a PC file: as today", "caf\x82\r\n", "^QA<x82><Enter>e<Enter>N<Enter>", Answer::kReplace, "e",
     "cafe\r\n", 0},
    // The file named "\xC3\xA9" (the character of the PC byte 82h) holds "zz".
    {"a block file name takes every byte", "a \xE2\x82\xAC\n", "^KR<x82><Enter>",
     Answer::kBlockFileName, "\x82", "zza \xE2\x82\xAC\r\n", 0},
};

void PrintTo(const PromptCase& c, std::ostream* os) {
  *os << c.what;
}

class PromptAnswers : public ::testing::TestWithParam<PromptCase> {};

TEST_P(PromptAnswers, FollowTheFileFormForTextsOnly) {
  const PromptCase& c = GetParam();
  EditorFixture f;
  EditorFixture::writeFile(f.dir() / "\xC3\xA9", "zz");
  f.load(c.file);
  f.run(c.keys);
  const engine::Workspace& ws = f.ws();
  auto held = [](const auto& s) {
    return std::string(reinterpret_cast<const char*>(s.chars), s.length);
  };
  std::string answer = c.answer == Answer::kFind      ? held(ws.findString)
                       : c.answer == Answer::kReplace ? held(ws.replaceString)
                                                      : held(ws.blockFileName);
  EXPECT_EQ(answer, c.shouldHold);
  EXPECT_EQ(f.text(), c.text);
  EXPECT_EQ(f.console.bells(), c.bells);
}

INSTANTIATE_TEST_SUITE_P(, PromptAnswers, ::testing::ValuesIn(kPromptCases));

TEST(StartMessage, IsShownUntilTheFirstKey) {
  EditorFixture f;
  f.load("a\nb\n");
  f.ed.SetStartMessage("LF line ends and UTF-8 kept");
  f.console.then([&f] {
    EXPECT_EQ(f.rows(0, 0), "LF line ends and UTF-8 kept");
    EXPECT_EQ(f.cell(0, 0).attr, f.ws().colours().messageAttr);
    EXPECT_EQ(f.rows(1, 2), "a\nb");
  });
  f.console.type("<Right>");
  f.console.then([&f] { EXPECT_NE(f.rows(0, 0).find("Line 1"), std::string::npos); });
  f.console.type("<Left>");
  f.run("");
  // Once only: the next run starts with the status row.
  f.console.then([&f] { EXPECT_NE(f.rows(0, 0).find("Line 1"), std::string::npos); });
  f.run("<Right>");
}

// A FIFO without a writer, or a terminal, would block a read forever.
TEST(ReadBlock, ReadsRegularFilesOnly) {
  for (const std::string& name :
       {std::string("pipe"), std::string("/dev/stdin"), std::string("/dev/zero")}) {
    SCOPED_TRACE(name);
    EditorFixture f;
    if (name == "pipe") {
      ASSERT_EQ(::mkfifo((f.dir() / name).c_str(), 0600), 0);
    }
    f.load("ab\r\n");
    std::string shown = name[0] == '/' ? name : (f.dir() / name).string();
    for (char& ch : shown) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    f.console.type("^KR" + name + "<Enter>");
    f.console.then(
        [&f, shown] { EXPECT_EQ(f.rows(0, 0), "Error reading file " + shown + ". Press <ESC>"); });
    f.run("<Esc>");
    EXPECT_EQ(f.text(), "ab\r\n");
  }
}

}  // namespace
}  // namespace kavrin::engine
