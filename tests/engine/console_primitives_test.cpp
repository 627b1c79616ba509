/*
 * Checks the lowest screen and keyboard routines by calling them directly on a workspace with a
 * simulated console, then comparing screen cells, the cursor and workspace fields. The routines
 * share the workspace's output window, current attribute and held-back key, so the tests set these
 * up before each call. Positions given to setCursor and placeCursor count from the window's top
 * left corner, while poke, screenText, cursorCol and cursorRow count from the screen's. The
 * keyboard tests follow one key through polling, byte reads and whole keystrokes, and watch the
 * hook called on the way.
 */
#include "engine/screen/console_primitives.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "console_workspace.h"
#include "engine/screen/message_line.h"
#include "engine/screen/window.h"

namespace kavrin::engine::test {
namespace {

// ---- Video set-up and screen geometry ----

struct ModeCase {
  uint8_t current;    // the console's mode before set-up
  uint8_t requested;  // requestedVideoMode
  uint8_t mode;       // videoMode after set-up
  uint8_t outRight;
  ColourSet set;
  // Bytes from one screen row to the next, two for each cell: 80 columns give 160 and 40 give 80.
  uint8_t rowStride;
};

// ConsoleWorkspace is already a test fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class VideoSetupTest : public ConsoleWorkspace, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(VideoSetupTest, ChoosesModeWindowColoursAndGeometry) {
  const ModeCase& c = GetParam();
  console.screen().setVideoMode(c.current);
  w().screen.requestedVideoMode = c.requested;
  // This and the next two lines plant stale values, so that the checks at the end prove set-up
  // resets them rather than finding them right by chance.
  w().pendingScanCode = 0x48;
  w().lockKeyState = 0x20;
  w().currentAttrIndex = kMessage;
  videoSetup(w());
  chooseScreenGeometry(w());

  EXPECT_EQ(w().videoMode, c.mode);
  EXPECT_EQ(console.screen().videoMode(), c.mode);
  EXPECT_EQ(w().outLeft, 0);
  EXPECT_EQ(w().outTop, 0);
  EXPECT_EQ(w().outRight, c.outRight);
  EXPECT_EQ(w().outBottom, 23);
  EXPECT_EQ(w().activeColourSet.normalAttr, c.set.normalAttr);
  EXPECT_EQ(w().activeColourSet.messageAttr, c.set.messageAttr);
  EXPECT_EQ(w().currentAttr, c.set.normalAttr);
  EXPECT_EQ(w().currentAttrIndex, kNormal);
  EXPECT_EQ(w().rowStride, c.rowStride);
  // 0xFF stands for no held scan code here, and in lockKeyState for a state that no real reading
  // equals, which makes the first poll report a change.
  EXPECT_EQ(w().pendingScanCode, 0xFF);
  EXPECT_EQ(w().lockKeyState, 0xFF);
}

// A request of 0xFF keeps the current mode if it is one of the text modes used here. Modes 4 and
// 0x13, and a request for 6, end in mode 3 instead. The colour set follows the resulting mode, not
// the one before: 3 with a request for 2 gives kBw.
INSTANTIATE_TEST_SUITE_P(
    Modes, VideoSetupTest,
    ::testing::Values(ModeCase{7, 0xFF, 7, 79, kMono, 160}, ModeCase{3, 0xFF, 3, 79, kColour, 160},
                      ModeCase{3, 2, 2, 79, kBw, 160}, ModeCase{3, 1, 1, 39, kColour, 80},
                      ModeCase{0, 0xFF, 0, 39, kBw, 80}, ModeCase{4, 0xFF, 3, 79, kColour, 160},
                      ModeCase{3, 6, 3, 79, kColour, 160},
                      ModeCase{0x13, 0xFF, 3, 79, kColour, 160}));

TEST_F(ConsoleWorkspace, VideoSetupSetsTheModeOnlyWhenItDiffers) {
  console.screen().setVideoMode(3);
  // Setting a mode clears the screen, so this character tells whether the mode was set again: it
  // must survive the first set-up and be gone after the second.
  poke(5, 5, 'k');
  videoSetup(w());
  EXPECT_EQ(screenText(4, 5, 3), " k ") << "keeping the mode must not clear the screen";

  w().screen.requestedVideoMode = 7;
  videoSetup(w());
  EXPECT_EQ(console.screen().videoMode(), 7);
  EXPECT_EQ(screenText(4, 5, 3), "   ");
}

// ---- Attributes ----

TEST_F(ConsoleWorkspace, TheSelectedAttributeStaysSelected) {
  setCursor(w(), 0, 3);
  selectAttr(w(), kStatus);
  writeChar(w(), 'a');
  writeChar(w(), 'b');
  selectAttr(w(), kMessage);
  writeChar(w(), 'e');
  selectAttr(w(), kBlock);
  writeChar(w(), 'f');
  EXPECT_EQ(screenText(0, 3, 4), "abef");
  EXPECT_EQ(screenAttrs(0, 3, 4), std::string("\x17\x17\x1E\x03"));
  EXPECT_EQ(w().currentAttrIndex, kBlock);
}

TEST_F(ConsoleWorkspace, PlaceCursorIsRelativeToTheOutputWindow) {
  setWindow(10, 2, 49, 20);
  // Column 3 and row 1 of a window starting at 10, 2 are screen column 13 and row 3. drawRow keeps
  // the row as given, relative to the window.
  placeCursor(w(), 3, 1);
  EXPECT_EQ(w().drawRow, 1);
  EXPECT_EQ(cursorCol(), 13);
  EXPECT_EQ(cursorRow(), 3);
}

// ---- The console writer ----

// A small output window, columns 2 to 5 and rows 1 to 3, with a guard
// character on each side of it to show that nothing outside is touched.
class ConsoleWriterTest : public ConsoleWorkspace {
 protected:
  ConsoleWriterTest() {
    w().outLeft = 2;
    w().outTop = 1;
    w().outRight = 5;
    w().outBottom = 3;
    // The guards also stand in row 0 and row 4, just above and below the window, so a scroll that
    // takes in too many rows shows up as well.
    for (int r = 0; r <= 4; ++r) {
      poke(1, r, '|');
      poke(6, r, '|');
    }
    selectAttr(w(), kStatus);
  }
  void write(const char* s) {
    while (*s) writeChar(w(), static_cast<uint8_t>(*s++));
  }
  // Rows 1 to 3 of the window with their guards.
  std::string window() const {
    return screenText(1, 1, 6) + "\n" + screenText(1, 2, 6) + "\n" + screenText(1, 3, 6);
  }
};

TEST_F(ConsoleWriterTest, WrapsPastTheRightColumnToTheNextRow) {
  setCursor(w(), 0, 0);
  // The window is four cells wide: "abcd" fills columns 2 to 5, e goes to column 2 of the next row
  // and the cursor waits at 3.
  write("abcde");
  EXPECT_EQ(window(), "|abcd|\n|e   |\n|    |");
  EXPECT_EQ(cursorCol(), 3);
  EXPECT_EQ(cursorRow(), 2);
  EXPECT_EQ(screenAttrs(2, 1, 4), std::string(4, '\x17'));
}

TEST_F(ConsoleWriterTest, WritingTheBottomRightCellScrollsTheWindowUp) {
  setCursor(w(), 0, 0);
  write("1111");
  setCursor(w(), 0, 2);
  selectAttr(w(), kMessage);
  // The z fills the last cell and the window scrolls at once, without waiting for another
  // character. The "1111" row is lost, "wxyz" moves up to the middle row, and the cursor starts
  // the blank bottom row.
  write("wxyz");
  EXPECT_EQ(window(), "|    |\n|wxyz|\n|    |");
  EXPECT_EQ(screenText(1, 0, 6), "|    |") << "the row above the window is not touched";
  EXPECT_EQ(screenText(1, 4, 6), "|    |") << "the row below the window is not touched";
  EXPECT_EQ(screenAttrs(2, 3, 4), std::string(4, '\x1E')) << "the new line is blank in currentAttr";
  EXPECT_EQ(cursorCol(), 2);
  EXPECT_EQ(cursorRow(), 3);
}

TEST_F(ConsoleWriterTest, CarriageReturnAndLineFeed) {
  setCursor(w(), 1, 2);
  // The two letters take the cursor from column 3 to 5, and the CR brings it back to the window's
  // left column, 2, in the same row.
  write("ab\r");
  EXPECT_EQ(cursorCol(), 2);
  EXPECT_EQ(cursorRow(), 3);
  write("\n");  // on the bottom row: the window moves up, the column stays
  EXPECT_EQ(window(), "|    |\n| ab |\n|    |");
  EXPECT_EQ(cursorCol(), 2);
  EXPECT_EQ(cursorRow(), 3);
  setCursor(w(), 1, 0);
  write("\n");
  EXPECT_EQ(cursorCol(), 3);
  EXPECT_EQ(cursorRow(), 2);
}

TEST_F(ConsoleWriterTest, BackspaceStopsAtTheLeftColumnAndErasesNothing) {
  setCursor(w(), 0, 1);
  write("ab\b");
  EXPECT_EQ(cursorCol(), 3);
  // One step would reach column 2; the other two must neither leave the window nor go back to the
  // end of the row above.
  write("\b\b\b");
  EXPECT_EQ(cursorCol(), 2);
  EXPECT_EQ(cursorRow(), 2);
  EXPECT_EQ(window(), "|    |\n|ab  |\n|    |");
}

TEST_F(ConsoleWriterTest, BellSoundsWithoutMovingTheCursor) {
  setCursor(w(), 1, 1);
  beep(w());
  EXPECT_EQ(console.bells(), 1);
  EXPECT_EQ(cursorCol(), 3);
  EXPECT_EQ(cursorRow(), 2);
  EXPECT_EQ(window(), "|    |\n|    |\n|    |");
}

// ---- Output switched off ----

TEST_F(ConsoleWorkspace, PlaceCursorAndPutCharDoNothingWhileOutputIsOff) {
  // Puts the cursor at a known cell while output is on, so the ignored calls can be told from ones
  // that took effect.
  placeCursor(w(), 4, 2);
  w().screenOutput = false;
  placeCursor(w(), 10, 7);
  putChar(w(), 'x');
  EXPECT_EQ(cursorCol(), 4);
  EXPECT_EQ(cursorRow(), 2);
  EXPECT_EQ(w().drawRow, 2);
  EXPECT_EQ(screenText(3, 2, 3), "   ");

  writeChar(w(), 'y');  // the plain writer is not switched off
  EXPECT_EQ(screenText(3, 2, 3), " y ");
}

// ---- Screen lines ----

class ScreenLineTest : public ConsoleWorkspace {
 protected:
  // A window of rows 1 to 4 and columns 1 to 3, rows marked A to D, with a
  // guard column on each side.
  ScreenLineTest() {
    w().outLeft = 1;
    w().outTop = 1;
    w().outRight = 3;
    w().outBottom = 4;
    for (int r = 1; r <= 4; ++r) {
      poke(0, r, '|');
      poke(4, r, '|');
      for (int c = 1; c <= 3; ++c) poke(c, r, static_cast<char>('A' + r - 1));
    }
    selectAttr(w(), kMessage);
  }
  std::string window() const {
    std::string s;
    for (int r = 1; r <= 4; ++r) s += screenText(0, r, 5) + (r < 4 ? "\n" : "");
    return s;
  }
};

TEST_F(ScreenLineTest, DeleteMovesTheRowsBelowUp) {
  // The column does not matter: with the cursor in the third one, the whole row B is still
  // removed, and the row freed at the bottom takes the current attribute.
  setCursor(w(), 2, 1);
  deleteScreenLine(w());
  EXPECT_EQ(window(), "|AAA|\n|CCC|\n|DDD|\n|   |");
  EXPECT_EQ(screenAttrs(1, 4, 3), std::string(3, '\x1E'));
}

TEST_F(ScreenLineTest, InsertMovesTheRowsDownAndLosesTheBottomOne) {
  setCursor(w(), 0, 1);
  insertScreenLine(w());
  EXPECT_EQ(window(), "|AAA|\n|   |\n|BBB|\n|CCC|");
  EXPECT_EQ(screenAttrs(1, 2, 3), std::string(3, '\x1E'));
}

TEST_F(ScreenLineTest, OnTheBottomRowBothOnlyClearThatRow) {
  for (auto op : {deleteScreenLine, insertScreenLine}) {
    // The D is put back for each operation, because the first one has already cleared the row and
    // the second would otherwise have nothing to clear.
    poke(2, 4, 'D');
    setCursor(w(), 0, 3);
    op(w());
    EXPECT_EQ(window(), "|AAA|\n|BBB|\n|CCC|\n|   |");
  }
}

// ---- Screen memory ----

TEST_F(ConsoleWorkspace, WriteCellsStoresCharacterAttributePairsAtAByteOffset) {
  const platform::Cell cells[] = {{'a', 0x1E}, {'b', 0x70}};
  // The offset is row 2 times 160 bytes plus column 5 times 2, counted from the start of the
  // screen and not from the output window.
  writeCells(w(), 160 * 2 + 2 * 5, cells, 2);
  EXPECT_EQ(screenText(4, 2, 4), " ab ");
  EXPECT_EQ(screenAttrs(4, 2, 4), std::string("\x07\x1E\x70\x07"));
}

TEST_F(ConsoleWorkspace, WriteCellsCopiesRunsLongerThanARow) {
  std::vector<platform::Cell> cells;
  for (int i = 0; i < 100; ++i) cells.push_back({static_cast<uint8_t>('0' + i % 10), 0x0E});
  // The cells run on without regard to rows: the first 80 fill row 0 and the other 20 end at
  // column 19 of row 1, so column 20 keeps its blank and its old attribute.
  writeCells(w(), 0, cells.data(), 100);
  EXPECT_EQ(screenText(78, 0, 2), "89");
  EXPECT_EQ(screenText(18, 1, 3), "89 ");
  EXPECT_EQ(screenAttrs(18, 1, 3), std::string("\x0E\x0E\x07"));
}

// ---- The keyboard as a byte stream ----

TEST_F(ConsoleWorkspace, ExtendedKeyGivesZeroThenItsScanCode) {
  console.type("<Up>a");
  EXPECT_EQ(readKey(w()), 0);
  // From here the console denies having a key although the a is queued. A true answer from pollKey
  // can then come from the held scan code alone, and once that is read the answer turns false.
  console.setKeysLookAbsent(true);
  int polls = console.polls();
  EXPECT_TRUE(pollKey(w())) << "the held scan code can be read without waiting";
  EXPECT_EQ(console.polls(), polls) << "the held scan code is answered without the keyboard";
  EXPECT_EQ(readKey(w()), 0x48);
  EXPECT_FALSE(pollKey(w()));
  EXPECT_EQ(readKey(w()), 'a');
}

TEST_F(ConsoleWorkspace, CtrlBreakGivesOneByteThree) {
  console.type("<Break>b");
  EXPECT_EQ(readKey(w()), 3);
  // Unlike an arrow, Ctrl-Break leaves no second byte behind; a held scan code here would be read
  // as a key before the b.
  EXPECT_EQ(w().pendingScanCode, 0xFF);
  EXPECT_EQ(readKey(w()), 'b');
}

// The command reader takes keys whole; what was held back still comes first,
// as a key of its own, and a byte read of an extended key leaves its scan
// code for the keystroke read after it.
TEST_F(ConsoleWorkspace, KeystrokesComeWholeAfterWhatWasHeldBack) {
  console.type("<Up><Break><Down>x");
  EXPECT_EQ(readKeystroke(w()), (platform::Keystroke{0, 0x48}));
  EXPECT_EQ(readKeystroke(w()), (platform::Keystroke{3, 0})) << "Ctrl-Break as ^C";
  // The byte read takes the 0 of the Down key and leaves 0x50 held. The next keystroke read
  // returns it in the character field, with no scan code, so it looks like a typed character.
  EXPECT_EQ(readKey(w()), 0);
  EXPECT_EQ(readKeystroke(w()), (platform::Keystroke{0x50, 0})) << "the scan code left over";
  holdKey(w(), 0x0B);
  EXPECT_EQ(readKeystroke(w()), (platform::Keystroke{0x0B, 0}));
  EXPECT_EQ(readKeystroke(w()), (platform::Keystroke{'x', 0}));
}

TEST_F(ConsoleWorkspace, PollKeyDoesNotTakeTheKey) {
  EXPECT_FALSE(pollKey(w()));
  console.type("q");
  EXPECT_TRUE(pollKey(w()));
  EXPECT_TRUE(pollKey(w()));
  EXPECT_EQ(readKey(w()), 'q');
}

// The hook is a plain function and cannot reach the fixture, so it records here. The list outlives
// each test, and a test that uses it has to clear it first.
std::vector<std::pair<uint16_t, uint16_t>> hookCalls;
void recordHook(void*, uint16_t changed, uint16_t bits) {
  hookCalls.emplace_back(changed, bits);
}

TEST_F(ConsoleWorkspace, KeyboardHookHearsOfLockKeyChanges) {
  hookCalls.clear();
  w().params.keyboardHook = recordHook;
  console.setLockKeys(0);
  pollKey(w());  // the first poll always counts as a change
  pollKey(w());
  console.setLockKeys(platform::kCapsLock | platform::kNumLock | 0x83);  // other bits are ignored
  pollKey(w());
  pollKey(w());
  ASSERT_EQ(hookCalls.size(), 4u);
  // Every poll calls the hook. The first value is 1 when the lock keys differ from the last poll,
  // and the second holds their bits alone: Caps Lock 0x40 and Num Lock 0x20 give 0x60, with 0x83
  // masked out.
  EXPECT_EQ(hookCalls[0], (std::pair<uint16_t, uint16_t>{1, 0}));
  EXPECT_NE(hookCalls[1].first, 1);
  EXPECT_EQ(hookCalls[1].second, 0);
  EXPECT_EQ(hookCalls[2], (std::pair<uint16_t, uint16_t>{1, 0x60}));
  EXPECT_NE(hookCalls[3].first, 1);
  EXPECT_EQ(w().lockKeyState, 0x60);
}

TEST_F(ConsoleWorkspace, ReadWithAHookPollsUntilAKeyComes) {
  hookCalls.clear();
  w().params.keyboardHook = recordHook;
  console.setLockKeys(platform::kNumLock);
  // An empty step ahead of the z keeps the key from being the first thing in the queue, so the
  // read has to poll, and the hook hears of Num Lock on the way.
  console.then([] {});
  console.type("z");
  EXPECT_EQ(readKey(w()), 'z');
  ASSERT_FALSE(hookCalls.empty());
  EXPECT_EQ(hookCalls[0], (std::pair<uint16_t, uint16_t>{1, 0x20}));
}

TEST_F(ConsoleWorkspace, WithoutAHookNothingIsCalledAndLockStateStillFollows) {
  console.setLockKeys(platform::kScrollLock);
  pollKey(w());
  // lockKeyState is updated by the poll itself, with or without a hook to tell.
  EXPECT_EQ(w().lockKeyState, 0x10);
}

}  // namespace
}  // namespace kavrin::engine::test
