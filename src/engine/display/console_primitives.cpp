/*
 * Stands in for screen and keyboard with calls that change nothing: output is dropped, and the key
 * functions report no key or a zero byte without blocking.
 */
#include "engine/display/console_primitives.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
void videoSetup(Workspace& w) {}
void chooseScreenGeometry(Workspace& w) {}
void selectAttr(Workspace& w, AttrIndex index) {}
void setCursor(Workspace& w, int col, int row) {}
void placeCursor(Workspace& w, int col, int row) {}
// Assigns neither reference, so col and row keep whatever the caller put in them.
void getCursor(Workspace& w, int& col, int& row) {}
void writeChar(Workspace& w, uint8_t c) {}
void putChar(Workspace& w, uint8_t c) {}
void printStatusText(Workspace& w, const char* text) {}
void printStatusTextAt(Workspace& w, int col, int row, const char* text) {}
void printMessageText(Workspace& w, const char* text) {}
void deleteScreenLine(Workspace& w) {}
void insertScreenLine(Workspace& w) {}
void writeCells(Workspace& w, uint16_t byteOffset, const uint8_t* cells, int count) {}
void beep(Workspace& w) {}
// Constantly false, so a loop that waits for true here would not end.
bool pollKey(Workspace& w) { return {}; }
uint8_t readKey(Workspace& w) { return {}; }
void consoleWriteChar(Workspace& w, uint8_t c) {}
bool consolePollKey(Workspace& w) { return {}; }
uint8_t consoleReadKey(Workspace& w) { return {}; }

}  // namespace kavrin::engine
