// Prompted line input on the message line, editing a stored PromptString with
// the previous answer as a template.
#pragma once

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Reads an answer into the record; returns on NewLine. The caller cleared the
// message line and wrote the prompt's name.
void promptInput(Workspace& w, PromptView record);

}  // namespace kavrin::engine
