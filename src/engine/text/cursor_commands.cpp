#include "engine/text/cursor_commands.h"

namespace kavrin::engine {

// Not built yet: these commands do nothing until their module lands.
void stepToLine(Workspace&, TextPos) {}
void CharLeft(Workspace&) {}
void CharRight(Workspace&) {}
void WordLeft(Workspace&) {}
void WordRight(Workspace&) {}
void LineUp(Workspace&) {}
void LineDown(Workspace&) {}
void ScrollUp(Workspace&) {}
void ScrollDown(Workspace&) {}
void PageUp(Workspace&) {}
void PageDown(Workspace&) {}
void LineStart(Workspace&) {}
void LineEnd(Workspace&) {}
void WindowTop(Workspace&) {}
void WindowBottom(Workspace&) {}
void FileStart(Workspace&) {}
void FileEnd(Workspace&) {}
void GotoPrevPos(Workspace&) {}
void MarkWord(Workspace&) {}

}  // namespace kavrin::engine
