#include "engine/text/text_store.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
void resizeText(Workspace& w, TextPos P, int d) {}
std::optional<TextPos> nextLineStart(Workspace& w, TextPos s) { return {}; }
std::optional<TextPos> prevLineStart(Workspace& w, TextPos s) { return {}; }
TextPos lineStartOf(Workspace& w, TextPos t) { return {}; }
TextPos clampToText(Workspace& w, TextPos t) { return {}; }
void gotoTextPos(Workspace& w, TextPos t) {}
TextPos cursorTextPos(Workspace& w) { return {}; }
TextPos linePosToTextPos(Workspace& w, LineCol q) { return {}; }
void setModified(Workspace& w) {}
bool isDelimiter(const Workspace& w, uint8_t b) { return {}; }

}  // namespace kavrin::engine
