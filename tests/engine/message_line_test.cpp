/*
 * Checks what the message line functions leave on the test console's screen, cell by cell in text
 * and attribute, and how many scripted keys the waiting functions take. The functions share the
 * cursor and the selected attribute in the workspace: clearing the line, showing a label or
 * holding a message sets both, and later writes go on from there. That is why most tests begin
 * with one of these calls. Keys have to be scripted before a call that waits for them.
 */
#include "engine/screen/message_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console_workspace.h"
#include "engine/screen/console_primitives.h"

namespace kavrin::engine::test {
namespace {

using MessageLineTest = ConsoleWorkspace;

// Attribute bytes of the colour set the fixture runs with (mode 3).
constexpr char N = static_cast<char>(kColour.normalAttr);
constexpr char S = static_cast<char>(kColour.statusAttr);
constexpr char M = static_cast<char>(kColour.messageAttr);

// The window is 40 columns wide and 45 cells are filled, so the last five show that clearing stops
// at its edge. The status flag and the cursor are first set to other values, so that the checks
// below can see them change.
TEST_F(MessageLineTest, ClearMessageLineBlanksRowZeroAndSelectsStatus) {
  setWindow(0, 0, 39, 23);
  for (int c = 0; c < 45; ++c) poke(c, 0, 'x');
  poke(0, 1, 'y');
  w().statusValid = true;
  placeCursor(w(), 7, 5);
  clearMessageLine(w());
  EXPECT_EQ(screenText(0, 0, 45), std::string(40, ' ') + "xxxxx") << "only the window's width";
  EXPECT_EQ(screenAttrs(0, 0, 40), std::string(40, N));
  EXPECT_EQ(screenText(0, 1, 2), "y ") << "the row below is not touched";
  EXPECT_FALSE(w().statusValid);
  EXPECT_EQ(cursorCol(), 0);
  EXPECT_EQ(cursorRow(), 0);
  EXPECT_EQ(w().currentAttrIndex, kStatus);
}

// The bars stand in columns 4 and 25, just outside the window's columns 5 to 24, and must survive.
// The cursor ends at the window's corner, given in screen coordinates.
TEST_F(MessageLineTest, ClearMessageLineIsRelativeToTheEditWindow) {
  setWindow(5, 2, 24, 20);
  poke(4, 2, '|');
  poke(25, 2, '|');
  clearMessageLine(w());
  EXPECT_EQ(screenText(4, 2, 22), "|" + std::string(20, ' ') + "|");
  EXPECT_EQ(cursorCol(), 5);
  EXPECT_EQ(cursorRow(), 2);
}

// Bit 7 marks a highlighted letter: D9 is 'Y' (59) plus 80 and CE is 'N' (4E) plus 80. The bit is
// removed before writing, and that one cell gets the normal attribute while its neighbours keep
// the status one.
TEST_F(MessageLineTest, HighlightedLettersOfTheReplaceQuestion) {
  clearMessageLine(w());
  writeHighlighted(w(), "Replace (\xD9/\xCE): ");
  EXPECT_EQ(screenText(0, 0, 16), "Replace (Y/N):  ");
  std::string attrs = std::string(9, S) + N + S + N + S + S + S;
  EXPECT_EQ(screenAttrs(0, 0, 15), attrs);
  EXPECT_EQ(cursorCol(), 15);
}

TEST_F(MessageLineTest, HighlightedNulWritesNothing) {
  clearMessageLine(w());
  // 80 is a highlighted NUL; it takes no cell, so the b lands directly behind the a. The literal
  // is split because b is a hex digit and would otherwise be read as part of the escape.
  writeHighlighted(w(),
                   "a\x80"
                   "b");
  EXPECT_EQ(screenText(0, 0, 3), "ab ");
  EXPECT_EQ(screenAttrs(0, 0, 2), std::string(2, S));
}

// Only letters are raised: the dot, the tilde and the digit come through unchanged.
TEST_F(MessageLineTest, TextsWriteInTheCurrentAttribute) {
  clearMessageLine(w());
  selectAttr(w(), kMessage);
  writeText(w(), "File ");
  writeZTextUpper(w(), "notes.txt~1");
  writeZText(w(), " not found");
  EXPECT_EQ(screenText(0, 0, 26), "File NOTES.TXT~1 not found");
  EXPECT_EQ(screenAttrs(0, 0, 26), std::string(26, M));
}

// holdMessage starts again at column 0, so "cd" replaces the label, x included. The e follows in
// the message attribute still selected, and only the f, written after selectAttr, has the block
// attribute.
TEST_F(MessageLineTest, LabelsAndMessagesLeaveTheirAttributeSelected) {
  showLabel(w(), {"ab"}, false);
  writeChar(w(), 'x');
  EXPECT_EQ(screenText(0, 0, 3), "abx");
  EXPECT_EQ(screenAttrs(0, 0, 3), std::string(3, S));
  holdMessage(w(), {"cd"}, false);
  writeChar(w(), 'e');
  selectAttr(w(), kBlock);
  writeChar(w(), 'f');
  EXPECT_EQ(screenText(0, 0, 5), "cdef ");
  EXPECT_EQ(screenAttrs(0, 0, 4), std::string("\x1E\x1E\x1E\x03"));
  EXPECT_EQ(w().currentAttrIndex, kBlock);
}

TEST_F(MessageLineTest, LongMessageWrapsOntoTheNextWindowRow) {
  setWindow(0, 0, 9, 23);
  holdMessage(w(), {"0123456789ab"}, false);
  EXPECT_EQ(screenText(0, 1, 3), "ab ");
  EXPECT_EQ(screenAttrs(0, 1, 2), std::string(2, M));
}

// Every kind of part goes on onto the first text row in the message's
// attribute, and the row is noted for redrawing.
TEST_F(MessageLineTest, AMessageOfPartsLongerThanTheRowWraps) {
  // Ten columns hold "Err " (4), "12345" (5) and the A of the name. The name is raised to capitals
  // and its CR fills a cell instead of moving the cursor. The dashes left on row 1 show that
  // wrapping overwrites only the cells it needs.
  setWindow(0, 0, 9, 23);
  for (int c = 0; c < 10; ++c) poke(c, 1, '-');
  // Cleared first, so that the exact comparison below sees just the flags this message sets.
  w().lineFlags = 0;
  holdMessage(w(), {"Err ", MessagePart::number(12345), MessagePart::name("a\rb"), "."}, false);
  EXPECT_EQ(screenText(0, 0, 10), "Err 12345A");
  EXPECT_EQ(screenText(0, 1, 10), "\rB.-------");
  EXPECT_EQ(screenAttrs(0, 0, 10), std::string(10, M));
  EXPECT_EQ(screenAttrs(0, 1, 3), std::string(3, M));
  EXPECT_EQ(w().lineFlags, lineflag::kHoldMessage | lineflag::kMessageWrapped);
  EXPECT_EQ(cursorCol(), 3);
  EXPECT_EQ(cursorRow(), 1);
}

// The old cursor place is checked too, because text written without moving the cursor would land
// there. The flag must still be false afterwards, or later drawing would reach the screen.
TEST_F(MessageLineTest, AMessageIsShownWhileOutputIsOffAndOutputStaysOff) {
  for (int c = 0; c < 80; ++c) poke(c, 0, '-');
  placeCursor(w(), 4, 6);
  w().screenOutput = false;
  holdMessage(w(), {"WARNING: ", MessagePart::number(12), " byte(s) left"}, false);
  EXPECT_EQ(screenText(0, 0, 25), "WARNING: 12 byte(s) left ");
  EXPECT_EQ(screenText(0, 6, 10), std::string(10, ' ')) << "nothing where the cursor stood";
  EXPECT_FALSE(w().screenOutput);
}

struct NumberCase {
  uint32_t value;
  int width;
  const char* text;
};

class NumberToTextTest : public ConsoleWorkspace,
                         public ::testing::WithParamInterface<NumberCase> {};

TEST_P(NumberToTextTest, DigitsRightAlignedInTheField) {
  const NumberCase& c = GetParam();
  // The filler makes a missing terminating zero or an unwritten place show up in the string
  // comparison.
  std::memset(w().numberText, '#', sizeof w().numberText);
  numberToText(w(), c.value, c.width);
  EXPECT_STREQ(w().numberText, c.text);
}

// The width is a minimum: 500 in 5 places gets two blanks in front, while in 2 places it keeps all
// three digits. Width 0 means no padding, and zero still gives one digit.
INSTANTIATE_TEST_SUITE_P(Values, NumberToTextTest,
                         ::testing::Values(NumberCase{0, 0, "0"}, NumberCase{0, 3, "  0"},
                                           NumberCase{500, 0, "500"}, NumberCase{500, 5, "  500"},
                                           NumberCase{500, 2, "500"}, NumberCase{10, 1, "10"},
                                           NumberCase{65535, 7, "  65535"},
                                           NumberCase{1000000, 0, "1000000"},
                                           NumberCase{9999999, 7, "9999999"},
                                           // wider than numberText holds: cut to 7 places
                                           NumberCase{12, 9, "     12"},
                                           // more digits than it holds: the largest it can show
                                           NumberCase{123456789, 0, "9999999"}));

TEST_F(MessageLineTest, WriteNumberWritesTheFieldAtTheCursor) {
  clearMessageLine(w());
  writeText(w(), "[");
  writeNumber(w(), 500, 5);
  writeText(w(), "][");
  writeNumber(w(), 0, 0);
  writeText(w(), "]");
  EXPECT_EQ(screenText(0, 0, 11), "[  500][0] ");
}

// keysLeft shows that reading stops at the answer: of "Nx" the x stays unread.
struct YesNoCase {
  const char* keys;
  bool yes;
  char echo;
  int keysLeft;
};

class AskYesNoTest : public ConsoleWorkspace, public ::testing::WithParamInterface<YesNoCase> {};

// The label fills columns 0 to 14, so the nine cells from column 15 are the question and the
// echoed letter, all in the status attribute.
TEST_P(AskYesNoTest, ReadsUntilYOrNAndEchoesTheCapital) {
  const YesNoCase& c = GetParam();
  console.type(c.keys);
  showLabel(w(), {"Overwrite old ", MessagePart::name("x")}, false);
  EXPECT_EQ(askYesNo(w()), c.yes);
  EXPECT_EQ(screenText(0, 0, 25), std::string("Overwrite old X (Y/N)? ") + c.echo + " ");
  EXPECT_EQ(screenAttrs(15, 0, 9), std::string(9, S));
  EXPECT_EQ(static_cast<int>(console.keysLeft()), c.keysLeft);
}

INSTANTIATE_TEST_SUITE_P(Keys, AskYesNoTest,
                         ::testing::Values(YesNoCase{"y", true, 'Y', 0},
                                           YesNoCase{"Y", true, 'Y', 0},
                                           YesNoCase{"n", false, 'N', 0},
                                           YesNoCase{"Nx", false, 'N', 1},
                                           // Esc and ^U do not cancel the question
                                           YesNoCase{"<Esc>^Ua<Enter>y", true, 'Y', 0},
                                           // Alt-2's scan code is the code of 'y' and Alt-F7's that
                                           // of 'n': an extended key is never taken for an answer
                                           YesNoCase{"<Alt-2><A-F7>n", false, 'N', 0}));

// The queue and the keyboard hold opposite answers, so the result tells which of them was read.
TEST_F(MessageLineTest, AskYesNoReadsTheKeyboardAndLeavesTheQueueAlone) {
  std::strcpy(reinterpret_cast<char*>(pendingKeys), "Y");
  console.type("n");
  clearMessageLine(w());
  EXPECT_FALSE(askYesNo(w()));
  EXPECT_STREQ(reinterpret_cast<char*>(pendingKeys), "Y");
}

// An extended key arrives as a zero and a scan code but counts as one key, so the b and the
// extended key make the two left over.
TEST_F(MessageLineTest, WaitEscDiscardsEverythingButEsc) {
  console.type("<Enter>^Ua<Up><Esc>b");
  console.press({0, 0x1B});  // an extended key whose scan code is Esc's code
  clearMessageLine(w());
  selectAttr(w(), kMessage);
  writeText(w(), "Disk full");
  waitEsc(w());
  EXPECT_EQ(console.keysLeft(), 2u) << "the key after Esc is not taken";
  EXPECT_EQ(screenText(0, 0, 23), "Disk full. Press <ESC> ");
  EXPECT_EQ(screenAttrs(0, 0, 22), std::string(22, M));

  // If the scan code 1B were taken for Esc, the wait would end early and the real Esc would remain
  // in the script.
  console.clearScript();
  console.press({0, 0x1B});
  console.type("<Esc>");
  waitEsc(w());
  EXPECT_EQ(console.keysLeft(), 0u) << "both bytes of the extended key were discarded";
  EXPECT_EQ(w().pendingScanCode, 0xFF);
}

// The dashes show that the rest of the row is blanked in the normal attribute, not the message's.
// The prompt is added by the function, which then takes the scripted Esc.
TEST_F(MessageLineTest, ShowMessageAndWaitInTheHeldLine) {
  for (int c = 0; c < 80; ++c) poke(c, 0, '-');
  w().statusValid = true;
  console.type("<Esc>");
  showMessageAndWait(w(), "ERROR: Out of space", false);
  const std::string shown = "ERROR: Out of space. Press <ESC>";
  const int n = static_cast<int>(shown.size());
  EXPECT_EQ(screenText(0, 0, 80), shown + std::string(80 - n, ' '));
  EXPECT_EQ(screenAttrs(0, 0, n), std::string(n, M));
  EXPECT_EQ(screenAttrs(n, 0, 80 - n), std::string(80 - n, N));
  EXPECT_FALSE(w().statusValid);
  EXPECT_EQ(console.keysLeft(), 0u);
}

}  // namespace
}  // namespace kavrin::engine::test
