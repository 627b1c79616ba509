// Commands that move the cursor or the view without changing the text.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Makes `start` the current line for a one-line step; the caller stored the line.
void stepToLine(Workspace& w, TextPos start);

void CharLeft(Workspace& w);
void CharRight(Workspace& w);
void WordLeft(Workspace& w);
void WordRight(Workspace& w);
void LineUp(Workspace& w);
void LineDown(Workspace& w);
void ScrollUp(Workspace& w);
void ScrollDown(Workspace& w);
void PageUp(Workspace& w);
void PageDown(Workspace& w);
void LineStart(Workspace& w);
void LineEnd(Workspace& w);
void WindowTop(Workspace& w);
void WindowBottom(Workspace& w);
void FileStart(Workspace& w);
void FileEnd(Workspace& w);
void GotoPrevPos(Workspace& w);
void MarkWord(Workspace& w);

}  // namespace kavrin::engine
