/*
 * Accepts message-row calls without output or waiting, so text, numbers and prompts passed in have
 * no effect on the workspace.
 */
#include "engine/core/message_line.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
void openMessageLine(Workspace& w) {}
void clearMessageLine(Workspace& w) {}
void writeText(Workspace& w, const char* text) {}
void writeHighlighted(Workspace& w, const char* text) {}
void writeZText(Workspace& w, const char* text) {}
void writeZTextUpper(Workspace& w, const char* text) {}
void numberToText(Workspace& w, uint32_t v, int width) {}
void writeNumber(Workspace& w, uint16_t v, int width) {}
// Gives false at once without reading a key.
bool askYesNo(Workspace& w) { return {}; }
void waitEsc(Workspace& w) {}
void showMessageAndWait(Workspace& w, const char* text, bool openFirst) {}

}  // namespace kavrin::engine
