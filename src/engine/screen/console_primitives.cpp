#include "engine/screen/console_primitives.h"

#include <algorithm>

#include "platform/pc_console.h"

namespace kavrin::engine {

namespace {

constexpr uint8_t kNoScanCode = 0xFF;
constexpr uint8_t kLockBits = platform::kScrollLock | platform::kNumLock | platform::kCapsLock;
// How long the read waits for a key between two polls while a keyboard hook
// wants to hear about the lock keys.
constexpr int kHookPollMs = 50;

platform::PcScreen& screen(Workspace& w) {
  return w.console->screen();
}

uint8_t attrOf(const ColourSet& set, AttrIndex index) {
  switch (index) {
    case kNormal:
      return set.normalAttr;
    case kStatus:
      return set.statusAttr;
    case kBlock:
      return set.blockAttr;
    case kMessage:
      return set.messageAttr;
  }
  return set.normalAttr;
}

// The choice for each video mode: the mode actually used and its colour
// set (the screen gives the mode's width).
struct ModeChoice {
  uint8_t mode;
  const ColourSet ScreenParams::*set;
};

ModeChoice chooseMode(uint8_t mode) {
  switch (mode) {
    case 7:
      return {7, &ScreenParams::monoSet};
    case 2:
      return {2, &ScreenParams::bwSet};
    case 3:
      return {3, &ScreenParams::colourSet};
    case 1:
      return {1, &ScreenParams::colourSet};
    case 0:
      return {0, &ScreenParams::bwSet};
    default:
      return {3, &ScreenParams::colourSet};  // graphics and unknown modes
  }
}

// Moves the whole output window up one line, the new bottom line blank.
void scrollOutputUp(Workspace& w) {
  screen(w).scrollUp(w.outLeft, w.outTop, w.outRight, w.outBottom, w.currentAttr);
}

// Puts the cursor at (col, row) after a write, one row further when
// `nextRow`: scrolling the output window on its bottom row, and noting a
// message that ran off the message row.
void moveWriteCursor(Workspace& w, int col, int row, bool nextRow) {
  if (nextRow) {
    if (row == w.outTop) w.lineFlags |= lineflag::kMessageWrapped;
    if (row >= w.outBottom) {
      row = w.outBottom;
      scrollOutputUp(w);
    } else {
      ++row;
    }
  }
  screen(w).setCursor(col, row);
}

// Blanks one screen row across the output window.
void clearOutputRow(Workspace& w, int row) {
  screen(w).scrollUp(w.outLeft, row, w.outRight, row, w.currentAttr);
}

}  // namespace

void attachConsole(Workspace& w, platform::PcConsole& console) {
  w.console = &console;
}

void videoSetup(Workspace& w) {
  w.pendingScanCode = kNoScanCode;
  w.keyPasted = false;
  w.pasteSteps = 0;
  w.lockKeyState = 0xFF;

  uint8_t current = screen(w).videoMode();
  uint8_t wanted = w.screen.requestedVideoMode == 0xFF ? current : w.screen.requestedVideoMode;
  ModeChoice choice = chooseMode(wanted);

  w.outLeft = 0;
  w.outTop = 0;
  w.outBottom = static_cast<uint8_t>(w.screen.outBottom - 1);
  w.videoMode = choice.mode;
  w.activeColourSet = w.screen.*choice.set;
  if (current != w.videoMode) screen(w).setVideoMode(w.videoMode);
  // The mode's last column (79, or 39 in the 40-column modes) on the PC's
  // own screen; the last column of a screen that has the terminal's width.
  w.outRight = static_cast<uint8_t>(screen(w).cols() - 1);

  w.currentAttr = w.activeColourSet.normalAttr;
  w.currentAttrIndex = kNormal;
}

void chooseScreenGeometry(Workspace& w) {
  w.screenBase = w.videoMode == 7 ? 0xB000 : 0xB800;
  takeScreenWidth(w);
}

void takeScreenWidth(Workspace& w) {
  // 160 bytes in the 80-column modes and 80 in the 40-column ones on the PC;
  // the screen's own width where it has the terminal's.
  w.rowStride = static_cast<uint16_t>(screen(w).rowStride());
}

void selectAttr(Workspace& w, AttrIndex index) {
  if (w.currentAttrIndex == index) return;
  w.currentAttrIndex = index;
  w.currentAttr = attrOf(w.activeColourSet, index);
}

void setCursor(Workspace& w, int col, int row) {
  screen(w).setCursor(w.outLeft + col, w.outTop + row);
}

void placeCursor(Workspace& w, int col, int row) {
  if (!w.screenOutput) return;
  w.drawRow = static_cast<uint8_t>(row);
  setCursor(w, col, row);
}

void getCursor(Workspace& w, int& col, int& row) {
  col = screen(w).cursorCol();
  row = screen(w).cursorRow();
}

void putChar(Workspace& w, uint8_t c) {
  if (w.screenOutput) writeChar(w, c);
}

void deleteScreenLine(Workspace& w) {
  int col, row;
  getCursor(w, col, row);
  if (row >= w.outBottom) {
    clearOutputRow(w, row);
  } else {
    screen(w).scrollUp(w.outLeft, row, w.outRight, w.outBottom, w.currentAttr);
  }
}

void insertScreenLine(Workspace& w) {
  int col, row;
  getCursor(w, col, row);
  if (row >= w.outBottom) {
    clearOutputRow(w, row);
  } else {
    screen(w).scrollDown(w.outLeft, row, w.outRight, w.outBottom, w.currentAttr);
  }
}

void writeCells(Workspace& w, uint32_t byteOffset, const platform::Cell* cells, int count) {
  // The emulated screen has no snow: the run goes in at once.
  screen(w).writeCells(byteOffset, cells, count);
}

void beep(Workspace& w) {
  writeChar(w, kBell);
}

bool waitForKey(Workspace& w, int timeoutMs) {
  return w.console->waitForKeystroke(timeoutMs);
}

void writeGlyph(Workspace& w, uint8_t c) {
  int col, row;
  getCursor(w, col, row);
  screen(w).writeCharAttr(c, w.currentAttr);
  bool nextRow = ++col > w.outRight;
  if (nextRow) col = w.outLeft;
  moveWriteCursor(w, col, row, nextRow);
}

void writeChar(Workspace& w, uint8_t c) {
  if (c != kBell && c != kCR && c != kLF && c != kBackspace) {
    writeGlyph(w, c);
    return;
  }
  if (c == kBell) {
    w.console->bell();
    return;
  }
  int col, row;
  getCursor(w, col, row);
  if (c == kCR) col = w.outLeft;
  if (c == kBackspace && col > w.outLeft) --col;
  moveWriteCursor(w, col, row, c == kLF);
}

bool pollKey(Workspace& w) {
  uint8_t bits = w.console->lockKeys() & kLockBits;
  uint16_t changed = 0;
  if (bits != w.lockKeyState) {
    w.lockKeyState = bits;
    changed = 1;
  }
  if (w.params.keyboardHook) w.params.keyboardHook(w.callerContext, changed, bits);
  return w.pendingScanCode != kNoScanCode || w.console->keystrokeWaiting();
}

void holdKey(Workspace& w, uint8_t byte) {
  w.pendingScanCode = byte;
}

platform::Keystroke readKeystroke(Workspace& w) {
  if (w.params.keyboardHook) {
    // Keep the hook hearing about the lock keys while the user is idle, but
    // wait for the keyboard between polls instead of spinning.
    while (!pollKey(w)) {
      if (waitForKey(w, kHookPollMs)) break;
    }
  }
  if (w.pendingScanCode != kNoScanCode) {
    const uint8_t held = w.pendingScanCode;
    w.pendingScanCode = kNoScanCode;
    return {held, 0};
  }
  platform::Keystroke k = w.console->readKeystroke();
  if (k.pasted && k.ascii == 0) {
    // A pasted character with no byte: read as the keystroke that stands
    // for one, and counted for the paste.
    if (w.pasteLeftOut < UINT16_MAX) ++w.pasteLeftOut;
    return {0, k.scan};
  }
  if (k.pasted) {
    w.keyPasted = true;
    return k;
  }
  w.pasteLeftOut = 0;                                   // a key: the paste is over
  if (k.ascii == 0 && k.scan == 0) return {kCtrlC, 0};  // Ctrl-Break
  return k;
}

uint8_t readKey(Workspace& w) {
  const platform::Keystroke k = readKeystroke(w);
  if (k.ascii == 0) w.pendingScanCode = k.scan;  // the next read gives it
  return k.ascii;
}

}  // namespace kavrin::engine
