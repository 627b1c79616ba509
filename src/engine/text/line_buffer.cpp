#include "engine/text/line_buffer.h"

#include <stdexcept>

namespace kavrin::engine {

// Placeholder bodies until the module is written.
bool loadLine(Workspace& w) { return {}; }
void ensureLineLoaded(Workspace& w) {}
void storeLine(Workspace& w) {}
void storeLineTo(Workspace& w, LineCol E) {}
LineCol lastNonBlank(const Workspace& w) { return {}; }
void openLinePos(Workspace& w, LineCol q) {}
void removeLinePos(Workspace& w, LineCol q) {}
void reflowLine(Workspace& w) {}
void clampLineMarks(Workspace& w, LineCol q) {}
void splitLineAtCursor(Workspace& w) {}
void joinNextLine(Workspace& w, LineCol E) {}

}  // namespace kavrin::engine
