// Block files and printing.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

void WriteBlock(Workspace& w);
void ReadBlock(Workspace& w);
void PrintBlock(Workspace& w);

}  // namespace kavrin::engine
