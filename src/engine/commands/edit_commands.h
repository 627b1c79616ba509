// Commands that change the text at the cursor, and typed characters.
#pragma once

#include <cstdint>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// In a text kept as bytes for its UTF-8, true (after a bell) when the cursor
// stands inside a character of several bytes, where no edit, block mark or
// block may go: the text must stay valid UTF-8.
bool splitsCharacter(Workspace& w);

// A typed character, inserted or overwriting by the insert bit.
void enterCharacter(Workspace& w, uint8_t c);

void LiteralChar(Workspace& w);
void NewLine(Workspace& w);
void InsertLine(Workspace& w);
void DeleteLine(Workspace& w);
void DeleteToLineEnd(Workspace& w);
void DeleteWord(Workspace& w);
void DeleteChar(Workspace& w);
void DeleteCharLeft(Workspace& w);
void Tab(Workspace& w);
void RestoreLine(Workspace& w);
void ToggleInsert(Workspace& w);
void ToggleAutoIndent(Workspace& w);
void ToggleTabMode(Workspace& w);

}  // namespace kavrin::engine
