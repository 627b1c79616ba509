// Going to a text position (gotoTextPos) and the commands built on it: the
// cursor stands on the byte they name, also when loading splits that byte's
// line or a NUL from the text stands before it. Each case types "!" where the
// cursor ends, so the text shows where that was.
#include <gtest/gtest.h>

#include <string>

#include "support/editor_fixture.h"

namespace kavrin::engine {
namespace {

using namespace std::string_literals;
using testing::EditorFixture;

std::string a(int n) {
  return std::string(static_cast<size_t>(n), 'a');
}

// "x", a line of 280 'a' + XYZ + 17 'a', "end": loading the long line splits
// it after its first 242 columns, so XYZ lands in the remainder.
const std::string kLong = "x\r\n" + a(280) + "XYZ" + a(17) + "\r\nend\r\n";
const std::string kLongSplit = "x\r\n" + a(242) + "\r\n" + a(38);
// A line of 245 'a' (it fits) below a block of ten digits; inserting the
// block at its end makes it over-long, and the copy lands in the remainder.
const std::string kBlockAbove = "0123456789\r\n" + a(245) + "\r\n";

struct Case {
  const char* name;
  std::string text;
  std::string keys;  // <Esc> confirms "Line too long - CR inserted"
  std::string want;
  int blockBegin = 0, blockEnd = 0, cursor = 0;  // the block is shown when it is not empty
  std::string blockFile;                         // the bytes of blk.txt, for ^K^R
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class CursorOnItsByte : public ::testing::TestWithParam<Case> {};

TEST_P(CursorOnItsByte, TypingLandsWhereTheCommandPutTheCursor) {
  const Case& c = GetParam();
  EditorFixture f;
  if (!c.blockFile.empty()) EditorFixture::writeFile(f.dir() / "blk.txt", c.blockFile);
  f.load(c.text);
  f.params().blockBegin = TextPos(c.blockBegin);
  f.params().blockEnd = TextPos(c.blockEnd);
  f.params().cursorOffset = static_cast<uint16_t>(c.cursor);
  if (c.blockEnd > c.blockBegin) f.params().modeFlags |= mode::kBlockShown;
  f.run(c.keys);
  EXPECT_EQ(f.text(), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, CursorOnItsByte,
    ::testing::Values(
        // Find stands just behind the occurrence, backwards on its first
        // character, in the part of the split line where it landed.
        Case{"FindIntoTheRemainderOfASplitLine", kLong, "^QFXYZ<Enter><Enter><Esc>!",
             kLongSplit + "XYZ!" + a(17) + "\r\nend\r\n"},
        Case{"FindBackwardsIntoTheRemainder", kLong, "^QC^QFXYZ<Enter>B<Enter><Esc>!",
             kLongSplit + "!XYZ" + a(17) + "\r\nend\r\n"},
        Case{"FindInTheFirstPartStaysThere", "x\r\n" + a(100) + "XYZ" + a(200) + "\r\n",
             "^QFXYZ<Enter><Enter><Esc>!",
             "x\r\n" + a(100) + "XYZ!" + a(139) + "\r\n" + a(61) + "\r\n"},
        // The remainder is over-long too and is split again.
        Case{"FindIntoALineSplitTwice", "x\r\n" + a(500) + "XYZ\r\n",
             "^QFXYZ<Enter><Enter><Esc><Esc>!",
             "x\r\n" + a(242) + "\r\n" + a(242) + "\r\n" + a(16) + "XYZ!\r\n"},
        // The run start goes to the cursor offset the caller gave.
        Case{"RunStartIntoTheRemainder", kLong, "<Esc>!",
             kLongSplit + "X!YZ" + a(17) + "\r\nend\r\n", 0, 0, 3 + 281},
        // A NUL from the text is a byte of its own before the occurrence.
        // The line must not have been visited: storing a line drops its NULs.
        Case{"FindBehindANulFromTheText", "z\r\na\0bcd\r\n"s, "^QFc<Enter><Enter>!",
             "z\r\nabc!d\r\n"},
        Case{"FindBackwardsOverANulFromTheText", "a\0bcd\r\nz\r\n"s, "^QFc<Enter>B<Enter>!",
             "ab!cd\r\nz\r\n", 0, 0, 7},
        Case{"FindBehindATabAndANul", "z\r\n\t\0c\r\n"s, "^QFc<Enter><Enter>!", "z\r\n\tc!\r\n"},
        // The block commands stand on the first character of the copy, of
        // the read text and of the moved block, in the remainder.
        Case{"CopyBlockMakingTheLineOverLong", kBlockAbove, "^KC<Esc>!",
             "0123456789\r\n" + a(242) + "\r\naaa!0123456789\r\n", 0, 10, 12 + 245},
        Case{"MoveBlockMakingTheLineOverLong", kBlockAbove, "^KV<Esc>!",
             "\r\n" + a(242) + "\r\naaa!0123456789\r\n", 0, 10, 12 + 245},
        // Joining lines stands on the joined line's first byte.
        Case{"JoinWithBackspaceMakingTheLineOverLong", a(245) + "\r\nbcdefghij\r\n", "^H<Esc>!",
             a(242) + "\r\naaa!bcdefghij\r\n", 0, 0, 247},
        Case{"JoinWithDeleteWordMakingTheLineOverLong", a(245) + "\r\nbcdefghij\r\n", "^T<Esc>!",
             a(242) + "\r\naaa!bcdefghij\r\n", 0, 0, 245},
        Case{"ReadBlockMakingTheLineOverLong", a(245) + "\r\n", "^QD^KRblk.txt<Enter><Esc>!",
             a(242) + "\r\naaa!0123456789\r\n", 0, 0, 0, "0123456789"}));

}  // namespace
}  // namespace kavrin::engine
