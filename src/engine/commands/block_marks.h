// Block marks and the four place markers.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Setting either mark also makes a hidden block visible again.
void BlockBegin(Workspace& w);
void BlockEnd(Workspace& w);
// Toggles: a second call shows the block again between the same marks.
void HideBlock(Workspace& w);
// Stores the current line first, then keeps the cursor's text position.
void SetMarker0(Workspace& w);
void SetMarker1(Workspace& w);
void SetMarker2(Workspace& w);
void SetMarker3(Workspace& w);
void GotoMarker0(Workspace& w);
void GotoMarker1(Workspace& w);
void GotoMarker2(Workspace& w);
void GotoMarker3(Workspace& w);
void GotoBlockBegin(Workspace& w);
void GotoBlockEnd(Workspace& w);

}  // namespace kavrin::engine
