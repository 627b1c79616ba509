// The form of a file: what is decided from its bytes, what the editor holds,
// and that the way back gives the very same bytes.
#include "platform/file_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kavrin::platform {
namespace {

std::string held(std::string_view bytes, const FileForm& form) {
  std::string out(heldSize(bytes, form), '?');
  toHeld(bytes, form, reinterpret_cast<uint8_t*>(out.data()));
  return out;
}

constexpr auto kLf = LineEnds::kLf;
constexpr auto kCrLf = LineEnds::kCrLf;
constexpr auto kUtf8 = Characters::kUtf8;
constexpr auto kBytes = Characters::kBytes;

struct FormCase {
  const char* what;
  std::string bytes;
  LineEnds lineEnds;
  Characters characters;
  bool foreignUtf8;
  std::string held;  // the text as the editor holds it
};

const FormCase kFormCases[] = {
    {"empty file", "", kLf, kUtf8, false, ""},
    {"one line without a break", "abc", kLf, kUtf8, false, "abc"},
    {"shell script", "#!/bin/sh\necho hi\n", kLf, kUtf8, false, "#!/bin/sh\r\necho hi\r\n"},
    {"Makefile TABs stay", "all:\n\tcc x.c\n", kLf, kUtf8, false, "all:\r\n\tcc x.c\r\n"},
    {"UTF-8 accents", "caf\xC3\xA9 na\xC3\xAFve\n", kLf, kUtf8, false, "caf\x82 na\x8Bve\r\n"},
    {"box drawing of three bytes", "\xE2\x95\x94\n", kLf, kUtf8, false, "\xC9\r\n"},
    {"CR LF of plain ASCII stays as it stands", "a\r\nb\r\n", kCrLf, kBytes, false, "a\r\nb\r\n"},
    {"CR LF with UTF-8 accents", "\xC3\xA9\r\n", kCrLf, kUtf8, false, "\x82\r\n"},
    {"mixed CR LF and LF", "a\r\nb\nc\r\n", kCrLf, kBytes, false, "a\r\nb\nc\r\n"},
    {"lone CR", "a\rb\n", kCrLf, kBytes, false, "a\rb\n"},
    {"PC upper-half bytes", "caf\x82\r\n", kCrLf, kBytes, false, "caf\x82\r\n"},
    {"Latin-1 in an LF file", "caf\xE9\n", kLf, kBytes, false, "caf\xE9\r\n"},
    {"euro sign: kept as bytes", "5 \xE2\x82\xAC\n", kLf, kBytes, true, "5 \xE2\x82\xAC\r\n"},
    {"curly quotes with accents", "\xE2\x80\x9C\xC3\xA9\xE2\x80\x9D", kLf, kBytes, true,
     "\xE2\x80\x9C\xC3\xA9\xE2\x80\x9D"},
    // The PC shows U+263A as byte 01, but a control byte stays a control byte.
    {"smiling face is not byte 01", "\xE2\x98\xBA\n", kLf, kBytes, true, "\xE2\x98\xBA\r\n"},
    // Greek beta looks like the PC's sharp s, but would come back as U+00DF.
    {"look-alike is not translated", "\xCE\xB2\n", kLf, kBytes, true, "\xCE\xB2\r\n"},
    {"control bytes stay", std::string("a\x01\x7F\x00z\n", 6), kLf, kUtf8, false,
     std::string("a\x01\x7F\x00z\r\n", 7)},
    {"overlong form is not UTF-8", "\xC0\xAF\n", kLf, kBytes, false, "\xC0\xAF\r\n"},
    {"UTF-8 cut short at the end", "ab\xC3", kLf, kBytes, false, "ab\xC3"},
};

class Forms : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms, AreDecidedOnTheWholeFileAndComeBackExactly) {
  const FormCase& c = GetParam();
  const FileForm form = detectForm(c.bytes, false);
  EXPECT_EQ(form.lineEnds, c.lineEnds);
  EXPECT_EQ(form.characters, c.characters);
  EXPECT_EQ(form.foreignUtf8, c.foreignUtf8);
  EXPECT_EQ(held(c.bytes, form), c.held);
  EXPECT_EQ(toDisk(c.held, form), c.bytes);
  // No form gets a mark the file did not have; every form keeps one it had.
  EXPECT_FALSE(form.endMark);
  EXPECT_TRUE(detectForm(c.bytes, true).endMark);
}

INSTANTIATE_TEST_SUITE_P(, Forms, ::testing::ValuesIn(kFormCases));

TEST(FileForm, ByteOrderMarkIsKeptAsideAndWrittenBack) {
  const std::string bytes = "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n";
  const FileForm form = detectForm(bytes, true);
  EXPECT_TRUE(form.byteOrderMark);
  EXPECT_TRUE(form.endMark);
  EXPECT_EQ(held(bytes, form), "\x82t\x82\r\n");
  EXPECT_EQ(toDisk("\x82t\x82\r\n", form), bytes);
  // A file kept as bytes keeps its mark among the bytes.
  const std::string crlf = "\xEF\xBB\xBFplain\r\n";
  const FileForm asBytes = detectForm(crlf, false);
  EXPECT_FALSE(asBytes.byteOrderMark);
  EXPECT_EQ(held(crlf, asBytes), crlf);
}

TEST(FileForm, SavingTranslatesEditsBack) {
  const FileForm form = detectForm("x\n", false);
  // A line break typed in the editor is CR LF; a lone CR typed with ^P stays.
  EXPECT_EQ(toDisk("\x82\r\nb\rc\r\n", form), "\xC3\xA9\nb\rc\n");
  FileForm forced = form;
  forced.forceCrLf();
  EXPECT_FALSE(forced.endMark) << "CR LF line ends bring no end-of-file mark";
  EXPECT_EQ(toDisk("\x82\r\n", forced), "\xC3\xA9\r\n");
  forced.forceLf();
  EXPECT_FALSE(forced.endMark);
  EXPECT_EQ(toDisk("a\r\n", forced), "a\n");
}

// Any file whose form is translated comes back byte for byte: random files
// from the bytes that matter (line ends, UTF-8 in and outside the PC set,
// broken sequences).
TEST(FileForm, EveryTranslatedFileComesBackExactly) {
  const std::string pieces[] = {
      "a",    " ",    "\n",           "\r",           "\r\n", "\t",          "\xC3\xA9",
      "\xC3", "\xA9", "\xE2\x82\xAC", "\xE2\x95\x94", "\x01", "\xEF\xBB\xBF"};
  std::mt19937 random(12);
  int translated = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int n = static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) bytes += pieces[random() % std::size(pieces)];
    const FileForm form = detectForm(bytes, false);
    if (form.lineEnds == kLf || form.characters == kUtf8) ++translated;
    ASSERT_EQ(toDisk(held(bytes, form), form), bytes) << ::testing::PrintToString(bytes);
  }
  EXPECT_GT(translated, 1000);
}

// Long runs between the bytes that change, several of them on one line.
TEST(FileForm, LongLinesComeBackExactly) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i)
    bytes += i % 7 == 0 ? "\n" : i % 3 == 0 ? "\xC3\xA9" : "abcdefghijk";
  const FileForm form = detectForm(bytes, false);
  ASSERT_EQ(form.characters, kUtf8);
  const std::string h = held(bytes, form);
  EXPECT_EQ(h.find('\n'), h.find("\r\n") + 1);
  EXPECT_EQ(toDisk(h, form), bytes);
}

TEST(FileForm, WordsAndNotices) {
  const FileForm linux = detectForm("a\n", false);
  EXPECT_EQ(formWords(linux), "LF line ends, UTF-8");
  EXPECT_EQ(formNotice(linux), "LF line ends and UTF-8 kept");
  EXPECT_EQ(formWords(FileForm::asItStands()),
            "CR LF line ends, bytes as they stand, end-of-file mark");
  EXPECT_EQ(formNotice(FileForm::asItStands()), "");
  EXPECT_EQ(formNotice(detectForm("\xE2\x82\xAC\r\n", false)),
            "Kept as bytes: characters the editor cannot show");
  EXPECT_EQ(formNotice(detectForm("\xE2\x82\xAC\n", false)),
            "LF line ends kept. Kept as bytes: characters the editor cannot show");
  EXPECT_EQ(formNotice(detectForm("\xC3\xA9\r\n", false)), "UTF-8 kept");
  EXPECT_EQ(formNotice(detectForm("\xE9\n", false)), "LF line ends kept");
}

struct PlaceCase {
  const char* what;
  std::string bytes;  // the file on disk
  uint32_t line, column;
  size_t offset;  // in the held text
};

const PlaceCase kPlaces[] = {
    {"first byte", "ab\ncd\n", 1, 1, 0},
    {"second line: an LF counts one on disk", "ab\ncd\n", 2, 2, 5},
    {"column beyond the line: its CR", "ab\ncd\n", 1, 9, 2},
    {"line beyond the text: the end", "ab\ncd\n", 7, 1, 8},
    {"after a character of two bytes", "\xC3\xA9x\n", 1, 3, 1},
    {"inside a character of two bytes", "\xC3\xA9x\n", 1, 2, 0},
    {"after a box character of three bytes", "\xE2\x95\x94y\n", 1, 4, 1},
    {"CR LF file: the CR is a column", "ab\r\ncd\r\n", 2, 1, 4},
    {"kept as bytes: every byte a column", "\xE2\x82\xACz\n", 1, 4, 3},
    {"byte-order mark not counted",
     "\xEF\xBB\xBF"
     "ab\n",
     1, 2, 1},
};

TEST(FileForm, FilePlacesGiveOffsetsInTheHeldText) {
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE(c.what);
    const FileForm form = detectForm(c.bytes, false);
    EXPECT_EQ(heldOffsetOfFilePlace(held(c.bytes, form), form, c.line, c.column), c.offset);
  }
}

}  // namespace
}  // namespace kavrin::platform
