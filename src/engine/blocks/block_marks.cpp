#include "engine/blocks/block_marks.h"

namespace kavrin::engine {

// Not built yet: these commands do nothing until their module lands.
void BlockBegin(Workspace&) {}
void BlockEnd(Workspace&) {}
void HideBlock(Workspace&) {}
void SetMarker0(Workspace&) {}
void SetMarker1(Workspace&) {}
void SetMarker2(Workspace&) {}
void SetMarker3(Workspace&) {}
void GotoMarker0(Workspace&) {}
void GotoMarker1(Workspace&) {}
void GotoMarker2(Workspace&) {}
void GotoMarker3(Workspace&) {}
void GotoBlockBegin(Workspace&) {}
void GotoBlockEnd(Workspace&) {}

}  // namespace kavrin::engine
