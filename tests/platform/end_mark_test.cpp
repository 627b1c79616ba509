// The end-of-file rule: what reading takes for the text, and that a writer
// can tell beforehand when a file it writes would not be read back whole.
#include "platform/end_mark.h"

#include <gtest/gtest.h>

#include <string>

namespace kavrin::platform {
namespace {

std::string xs(size_t n) {
  return std::string(n, 'x');
}

struct WriteCase {
  const char* what;
  std::string text;  // in the file's form, without the mark
  bool withMark;
  bool endsEarly;
};

const WriteCase kWriteCases[] = {
    {"plain text", "abc\r\n", false, false},
    {"plain text with its mark", "abc\r\n", true, false},
    {"empty", "", true, false},
    {"a ^Z inside a short text",
     "a\x1A"
     "b",
     false, true},
    {"a ^Z inside a short text, marked",
     "a\x1A"
     "b",
     true, true},
    {"the text ends in a ^Z", "abc\x1A", true, true},
    {"a ^Z far from the end", "\x1A" + xs(600), false, false},
    // 511 bytes behind the ^Z: within the span of the unmarked file, just
    // outside it once the mark makes the file one byte longer.
    {"a ^Z 512 from the end", xs(10) + "\x1A" + xs(511), false, true},
    {"a ^Z 513 from the end of the marked file", xs(10) + "\x1A" + xs(511), true, false},
};

class EndMarkWrites : public ::testing::TestWithParam<WriteCase> {};

// What the writer is told matches what reading the written file gives.
TEST_P(EndMarkWrites, TellWhetherTheFileIsReadBackWhole) {
  const WriteCase& c = GetParam();
  std::string file = c.text;
  appendEndMark(file, c.withMark);
  EXPECT_EQ(file.size(), c.text.size() + (c.withMark ? 1 : 0));
  EXPECT_EQ(endsEarlyWhenRead(c.text, c.withMark), c.endsEarly);
  const MarkedText read = cutAtEndMark(file);
  EXPECT_EQ(read.text != c.text, c.endsEarly);
  if (!c.endsEarly) {
    EXPECT_EQ(read.marked, c.withMark);
  }
}

INSTANTIATE_TEST_SUITE_P(, EndMarkWrites, ::testing::ValuesIn(kWriteCases), [](const auto& test) {
  std::string n = test.param.what;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

TEST(EndMark, ReadingCutsAtTheFirstMarkNearTheEndOnly) {
  EXPECT_EQ(cutAtEndMark("abc\x1A\x1A\x1A").text, "abc") << "padding after the mark";
  EXPECT_EQ(cutAtEndMark("ab\x1A"
                         "junk")
                .text,
            "ab");
  const std::string early = "\x1A" + xs(600);
  EXPECT_EQ(cutAtEndMark(early).text, early);
  EXPECT_FALSE(cutAtEndMark(early).marked);
  EXPECT_TRUE(cutAtEndMark("\x1A").marked);
  EXPECT_EQ(cutAtEndMark("").text, "");
}

}  // namespace
}  // namespace kavrin::platform
