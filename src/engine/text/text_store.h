// The text: one run of CR LF lines in the workspace from textStart to textEnd,
// with the LF of the final CR lying at textEnd. resizeText is the only way
// room is opened or closed, so kept positions can never be forgotten.
#pragma once

#include <optional>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Opens `delta` bytes at `where` (delta > 0) or removes -delta bytes there
// (delta < 0). Opening warns under 500 free bytes and abandons the command
// when there is no room.
void resizeText(Workspace& w, TextPos where, int delta);
// The move of resizeText alone, without the room check and unrecorded: for
// taking recorded changes back, which always fit.
void moveText(Workspace& w, TextPos where, int delta);

std::optional<TextPos> nextLineStart(Workspace& w, TextPos s);
std::optional<TextPos> prevLineStart(Workspace& w, TextPos s);
TextPos lineStartOf(Workspace& w, TextPos t);
TextPos clampToText(Workspace& w, TextPos t);
// Stores the line, makes t's line current and puts the cursor on t's column.
void gotoTextPos(Workspace& w, TextPos t);
// Text position of the cursor, at most the line's CR.
TextPos cursorTextPos(Workspace& w);
TextPos linePosToTextPos(Workspace& w, LineCol q);
void setModified(Workspace& w);
// Membership in the active word-delimiter set.
bool isDelimiter(const Workspace& w, uint8_t b);

}  // namespace kavrin::engine
