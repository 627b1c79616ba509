// The form of a file: what is decided from its bytes, what the editor holds,
// and that the way back gives the very same bytes.
#include "platform/file_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/cp437.h"

namespace kavrin::platform {
namespace {

// A file as Load takes it: its form, its character map, its held text.
struct Taken {
  FileForm form;
  CharMap map;
  std::string held;
};

Taken take(std::string_view bytes, bool marked = false) {
  Taken t;
  t.form = detectForm(bytes, marked, t.map);
  t.held.assign(heldSize(bytes, t.form), '?');
  toHeld(bytes, t.form, t.map, reinterpret_cast<uint8_t*>(t.held.data()));
  return t;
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
    {"CR LF of plain ASCII is UTF-8", "a\r\nb\r\n", kCrLf, kUtf8, false, "a\r\nb\r\n"},
    {"CR LF with UTF-8 accents", "\xC3\xA9\r\n", kCrLf, kUtf8, false, "\x82\r\n"},
    {"mixed CR LF and LF", "a\r\nb\nc\r\n", kCrLf, kUtf8, false, "a\r\nb\nc\r\n"},
    {"lone CR", "a\rb\n", kCrLf, kUtf8, false, "a\rb\n"},
    {"PC upper-half bytes", "caf\x82\r\n", kCrLf, kBytes, false, "caf\x82\r\n"},
    {"Latin-1 in an LF file", "caf\xE9\n", kLf, kBytes, false, "caf\xE9\r\n"},
    // Characters the PC set lacks take free bytes, box drawing first.
    {"euro sign takes a free byte", "5 \xE2\x82\xAC\n", kLf, kUtf8, false, "5 \xB0\r\n"},
    {"curly quotes around an accent", "\xE2\x80\x9C\xC3\xA9\xE2\x80\x9D", kLf, kUtf8, false,
     "\xB0\x82\xB1"},
    {"a byte the file holds as itself is not given", "\xE2\x80\x94\xE2\x96\x91\n", kLf, kUtf8,
     false, "\xB1\xB0\r\n"},
    {"CR LF file with mapped characters", "\xC2\xA9 \xE2\x80\x94\r\n", kCrLf, kUtf8, false,
     "\xB0 \xB1\r\n"},
    // The PC shows U+263A as byte 01, but a control byte stays a control byte.
    {"smiling face is not byte 01", "\xE2\x98\xBA\n", kLf, kUtf8, false, "\xB0\r\n"},
    // Greek beta looks like the PC's sharp s, but would come back as U+00DF.
    {"look-alike is a character of its own", "\xCE\xB2\n", kLf, kUtf8, false, "\xB0\r\n"},
    {"CJK and emoji of four bytes", "\xE6\x97\xA5\xF0\x9F\x98\x80\n", kLf, kUtf8, false,
     "\xB0\xB1\r\n"},
    {"control bytes stay", std::string("a\x01\x7F\x00z\n", 6), kLf, kUtf8, false,
     std::string("a\x01\x7F\x00z\r\n", 7)},
    {"overlong form is not UTF-8", "\xC0\xAF\n", kLf, kBytes, false, "\xC0\xAF\r\n"},
    {"UTF-8 cut short at the end", "ab\xC3", kLf, kBytes, false, "ab\xC3"},
};

class Forms : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms, AreDecidedOnTheWholeFileAndComeBackExactly) {
  const FormCase& c = GetParam();
  const Taken t = take(c.bytes);
  EXPECT_EQ(t.form.lineEnds, c.lineEnds);
  EXPECT_EQ(t.form.characters, c.characters);
  EXPECT_EQ(t.form.foreignUtf8, c.foreignUtf8);
  EXPECT_EQ(t.held, c.held);
  EXPECT_EQ(toDisk(c.held, t.form, t.map), c.bytes);
  // No form gets a mark the file did not have; every form keeps one it had.
  EXPECT_FALSE(t.form.endMark);
  EXPECT_TRUE(take(c.bytes, true).form.endMark);
}

INSTANTIATE_TEST_SUITE_P(, Forms, ::testing::ValuesIn(kFormCases));

TEST(FileForm, ByteOrderMarkIsKeptAsideAndWrittenBack) {
  const std::string bytes = "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n";
  const Taken t = take(bytes, true);
  EXPECT_TRUE(t.form.byteOrderMark);
  EXPECT_TRUE(t.form.endMark);
  EXPECT_EQ(t.held, "\x82t\x82\r\n");
  EXPECT_EQ(toDisk("\x82t\x82\r\n", t.form, t.map), bytes);
  // A file kept as bytes keeps its mark among the bytes.
  const std::string crlf = "\xEF\xBB\xBFplain\xE9\r\n";
  const Taken asBytes = take(crlf);
  EXPECT_FALSE(asBytes.form.byteOrderMark);
  EXPECT_EQ(asBytes.held, crlf);
}

TEST(FileForm, SavingTranslatesEditsBack) {
  Taken t = take("x\n");
  // A line break typed in the editor is CR LF; a lone CR typed with ^P stays.
  EXPECT_EQ(toDisk("\x82\r\nb\rc\r\n", t.form, t.map), "\xC3\xA9\nb\rc\n");
  // A character typed later takes a byte, and is saved as itself.
  const int dash = t.map.take(U'\u2014');
  ASSERT_GE(dash, 0x80);
  EXPECT_EQ(toDisk(std::string(1, static_cast<char>(dash)) + "\r\n", t.form, t.map),
            "\xE2\x80\x94\n");
  FileForm forced = t.form;
  forced.forceCrLf();
  EXPECT_FALSE(forced.endMark) << "CR LF line ends bring no end-of-file mark";
  EXPECT_EQ(toDisk("\x82\r\n", forced, t.map), "\xC3\xA9\r\n");
  forced.forceLf();
  EXPECT_FALSE(forced.endMark);
  EXPECT_EQ(toDisk("a\r\n", forced, t.map), "a\n");
}

// Any file whose form is translated comes back byte for byte: random files
// from the bytes that matter (line ends, UTF-8 in and outside the PC set,
// broken sequences).
TEST(FileForm, EveryTranslatedFileComesBackExactly) {
  const std::string pieces[] = {"a",
                                " ",
                                "\n",
                                "\r",
                                "\r\n",
                                "\t",
                                "\xC3\xA9",
                                "\xC3",
                                "\xA9",
                                "\xE2\x82\xAC",
                                "\xE2\x95\x94",
                                "\x01",
                                "\xEF\xBB\xBF",
                                "\xE2\x96\x91",
                                "\xF0\x9F\x98\x80",
                                "\xCC\x81"};
  std::mt19937 random(12);
  int translated = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const int n = static_cast<int>(random() % 12);
    for (int i = 0; i < n; ++i) bytes += pieces[random() % std::size(pieces)];
    const Taken t = take(bytes);
    if (t.form.lineEnds == kLf || t.form.characters == kUtf8) ++translated;
    ASSERT_EQ(toDisk(t.held, t.form, t.map), bytes) << ::testing::PrintToString(bytes);
  }
  EXPECT_GT(translated, 1000);
}

// Long runs between the bytes that change, several of them on one line.
TEST(FileForm, LongLinesComeBackExactly) {
  std::string bytes;
  for (int i = 0; i < 3000; ++i)
    bytes += i % 7 == 0 ? "\n" : i % 3 == 0 ? "\xC3\xA9" : "abcdefghijk";
  const Taken t = take(bytes);
  ASSERT_EQ(t.form.characters, kUtf8);
  EXPECT_EQ(t.held.find('\n'), t.held.find("\r\n") + 1);
  EXPECT_EQ(toDisk(t.held, t.form, t.map), bytes);
}

TEST(FileForm, WordsAndNotices) {
  const FileForm linux = take("a\n").form;
  EXPECT_EQ(formWords(linux), "LF line ends, UTF-8");
  EXPECT_EQ(formNotice(linux), "LF line ends and UTF-8 kept");
  EXPECT_EQ(formWords(FileForm::asItStands()),
            "CR LF line ends, bytes as they stand, end-of-file mark");
  EXPECT_EQ(formNotice(FileForm::asItStands()), "");
  // 128 characters outside the PC set, and one PC character of the upper
  // half that keeps its byte: 126 bytes were free for them.
  std::string many = "\xC3\xA9";
  for (char32_t ch = 0x400; ch < 0x480; ++ch) appendUtf8(many, ch);
  EXPECT_EQ(formNotice(take(many + "\r\n").form),
            "Kept as bytes: more than 126 characters the editor has no room for");
  EXPECT_EQ(formNotice(take(many + "\n").form),
            "LF line ends kept. Kept as bytes: more than 126 characters the editor has no room "
            "for");
  EXPECT_EQ(formNotice(take("\xC3\xA9\r\n").form), "UTF-8 kept");
  EXPECT_EQ(formNotice(take("\xE9\n").form), "LF line ends kept");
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
    {"after a mapped character of three bytes", "\xE2\x82\xACz\n", 1, 4, 1},
    {"after an emoji of four bytes", "\xF0\x9F\x98\x80z\n", 1, 5, 1},
    {"kept as bytes: every byte a column", "\xE9\xE9z\n", 1, 3, 2},
    {"byte-order mark not counted",
     "\xEF\xBB\xBF"
     "ab\n",
     1, 2, 1},
};

TEST(FileForm, FilePlacesGiveOffsetsInTheHeldText) {
  for (const PlaceCase& c : kPlaces) {
    SCOPED_TRACE(c.what);
    const Taken t = take(c.bytes);
    EXPECT_EQ(heldOffsetOfFilePlace(t.held, t.form, t.map, c.line, c.column), c.offset);
  }
}

}  // namespace
}  // namespace kavrin::platform
