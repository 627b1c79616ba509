// The engine's console primitives: video set-up, attributes, the cursor, the
// console writer, screen-line scrolling, row copies into screen memory, the
// bell and the keyboard as a byte stream. They reach the console only through
// the PcConsole attached to the workspace, as the engine reached the PC's BIOS.
#pragma once

#include <cstdint>

#include "engine/base/workspace.h"
#include "platform/pc_console.h"

namespace kavrin::engine {

// Makes `console` the one the primitives of this workspace work on; done by
// the caller before the engine's set-up.
void attachConsole(Workspace& w, platform::PcConsole& console);
// Chooses the video mode and colour set, sets up the output window.
void videoSetup(Workspace& w);
// Screen-memory geometry for the mode: screenBase and rowStride.
void chooseScreenGeometry(Workspace& w);
// rowStride for the screen's present width (after the screen took a new size).
void takeScreenWidth(Workspace& w);

void selectAttr(Workspace& w, AttrIndex index);
// Moves the hardware cursor to a position relative to the output window.
void setCursor(Workspace& w, int col, int row);
// setCursor and drawRow, only while screenOutput is on.
void placeCursor(Workspace& w, int col, int row);
// The hardware cursor's screen column and row.
void getCursor(Workspace& w, int& col, int& row);
// The console writer: writes at the cursor, advances, wraps, scrolls.
void writeChar(Workspace& w, uint8_t c);
// Writes the glyph of any byte at the cursor and advances as writeChar
// does: a control byte is shown, never acted on. For names, which may hold
// any byte but must not ring the bell or move the cursor.
void writeGlyph(Workspace& w, uint8_t c);
// writeChar only while screenOutput is on.
void putChar(Workspace& w, uint8_t c);
// The output window from the cursor row down moves up (delete) or down
// (insert) one line; on the bottom row that row is only cleared.
void deleteScreenLine(Workspace& w);
void insertScreenLine(Workspace& w);
// Copies character/attribute cells into screen memory, which holds each as
// two bytes: byteOffset counts those bytes.
void writeCells(Workspace& w, uint32_t byteOffset, const platform::Cell* cells, int count);
void beep(Workspace& w);
// Waits until a keystroke is waiting or timeoutMs pass, without taking it;
// true when one is waiting. For waits that must not spin.
bool waitForKey(Workspace& w, int timeoutMs);
// True when a key byte can be read without waiting: a byte held back, or a
// keystroke at the console. Tells the keyboard hook about the lock keys.
bool pollKey(Workspace& w);
// The next keystroke, whole: a byte held back comes first, as a key with that
// character code. Ctrl-Break comes as ^C. For the command reader, which
// matches an extended key's two bytes at once.
platform::Keystroke readKeystroke(Workspace& w);
// The key stream byte by byte: a key's character code, or 0 and then, at the
// next read, its scan code.
uint8_t readKey(Workspace& w);
// Makes the next read give this byte before anything typed: a control byte
// (below 20h, or 7Fh), or the scan code left over of an extended key.
void holdKey(Workspace& w, uint8_t byte);

}  // namespace kavrin::engine
