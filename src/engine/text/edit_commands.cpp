#include "engine/text/edit_commands.h"

namespace kavrin::engine {

// Not built yet: these commands do nothing until their module lands.
void enterCharacter(Workspace&, uint8_t) {}
void LiteralChar(Workspace&) {}
void NewLine(Workspace&) {}
void InsertLine(Workspace&) {}
void DeleteLine(Workspace&) {}
void DeleteToLineEnd(Workspace&) {}
void DeleteWord(Workspace&) {}
void DeleteChar(Workspace&) {}
void DeleteCharLeft(Workspace&) {}
void Tab(Workspace&) {}
void RestoreLine(Workspace&) {}
void ToggleInsert(Workspace&) {}
void ToggleAutoIndent(Workspace&) {}
void ToggleTabMode(Workspace&) {}

}  // namespace kavrin::engine
