// What the terminal can do, as terminfo and the environment say: the number
// of colours, direct colour, and whether erasing paints the background.
// Only these capabilities come from terminfo; the sequences we send and the
// keys we decode are the standard ECMA-48/xterm ones.
#pragma once

#include <string>

#include "platform/screen_renderer.h"

namespace kavrin::platform {

// The facts that decide the colour depth, gathered apart from their source
// so that the decision can be tested without a terminfo database.
struct ColourFacts {
  int colours = -1;         // terminfo "colors"; -1 when absent
  bool directFlag = false;  // terminfo RGB or Tc
  std::string colorTerm;    // $COLORTERM
  bool noColor = false;     // $NO_COLOR set and not empty
};

// The colour depth to render with: none with NO_COLOR or without colours;
// direct colour when the terminal says it takes it; else 8 or 16 colours.
ColourDepth chooseColourDepth(const ColourFacts& facts);

// Reads the capabilities of terminal type `term` from terminfo, and the
// environment's COLORTERM and NO_COLOR. False and a one-line message in
// `error` when `term` is null or empty, terminfo does not know it, or the
// terminal cannot place the cursor.
bool probeTerminal(const char* term, RenderCaps& caps, std::string& error);

}  // namespace kavrin::platform
