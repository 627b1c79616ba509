// A workspace built by hand on the in-memory console, for tests of the
// console primitives, the message line and the status row: video set up for
// the console's mode, screen output on, the edit window installed over the
// whole 80 x 24 area and an empty text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/workspace.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/window.h"
#include "support/memory_console.h"
#include "support/text_pos_print.h"

namespace kavrin::engine::test {

// Distinct attribute bytes for every entry of every set, so that a test sees
// which set and which entry a cell was drawn with.
inline constexpr ColourSet kMono{0x0F, 0x07, 0x70, 0x71};
inline constexpr ColourSet kBw{0x0A, 0x0B, 0x0C, 0x0D};
inline constexpr ColourSet kColour{0x0E, 0x17, 0x03, 0x1E};

class ConsoleWorkspace : public ::testing::Test {
 protected:
  static constexpr uint16_t kSize = kWorkspaceSize;

  ConsoleWorkspace() {
    block_ = static_cast<uint8_t*>(std::aligned_alloc(16, kSize + 32));
    std::memset(block_, 0, kSize + 32);
    w_ = reinterpret_cast<Workspace*>(block_);
    Workspace& ws = *w_;
    ws.params.workspaceBase = block_;
    ws.params.workspaceSize = kSize;
    ws.params.fileName = fileName;
    ws.params.pendingKeys = pendingKeys;
    ws.params.textStart = TextPos(kTextAreaStart);
    ws.params.textBase = block_;
    ws.params.spaceEnd = TextPos(kSize - 1);
    ws.params.textEnd = TextPos(kTextAreaStart);
    ws.at(TextPos(kTextAreaStart)) = '\n';
    ws.params.modeFlags = mode::kInsert;
    ws.screen = ScreenParams{0, 0, 0, 79, 24, 0xFF, 0, kMono, kBw, kColour};
    attachConsole(ws, console);
    setWindow(0, 0, 79, 23);
  }
  ~ConsoleWorkspace() override { std::free(block_); }

  // Video set-up as the engine's initialisation does it, then the edit window
  // (screen coordinates, inclusive) made the output window.
  void setWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    Workspace& ws = *w_;
    videoSetup(ws);
    chooseScreenGeometry(ws);
    ws.screenOutput = true;
    ws.params.winLeft = left;
    ws.params.winTop = top;
    ws.params.winRight = right;
    ws.params.winBottom = bottom;
    ws.topLine = ws.lineStart = TextPos(kTextAreaStart);
    installEditWindow(ws);
  }

  // Replaces the text; the LF behind it stands for the final line break.
  void setText(const std::string& text) {
    Workspace& ws = *w_;
    std::memcpy(&ws.at(TextPos(kTextAreaStart)), text.data(), text.size());
    ws.params.textEnd = TextPos(kTextAreaStart + static_cast<int>(text.size()));
    ws.at(ws.params.textEnd) = '\n';
  }

  // Characters of screen row `row` from column `col`, `n` of them.
  std::string screenText(int col, int row, int n) const {
    return console.screen().rowText(row).substr(static_cast<size_t>(col), static_cast<size_t>(n));
  }
  // Attribute bytes of the same cells, one char per cell.
  std::string screenAttrs(int col, int row, int n) const {
    std::string a;
    for (int c = col; c < col + n; ++c)
      a.push_back(static_cast<char>(console.screen().at(c, row).attr));
    return a;
  }
  // Puts a character on the screen directly, to see later whether it moved.
  void poke(int col, int row, char ch, uint8_t attr = 0x07) {
    console.screen().at(col, row) = platform::Cell{static_cast<uint8_t>(ch), attr};
  }
  int cursorCol() const { return console.screen().cursorCol(); }
  int cursorRow() const { return console.screen().cursorRow(); }

  Workspace& w() { return *w_; }

  platform::MemoryConsole console;
  char fileName[72] = {};
  uint8_t pendingKeys[256] = {};

 private:
  uint8_t* block_ = nullptr;
  Workspace* w_ = nullptr;
};

}  // namespace kavrin::engine::test
