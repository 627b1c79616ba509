// Prompted line input on the message line, editing a stored PromptString with
// the previous answer as a template.
#pragma once

#include <cstdint>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// Which typed bytes an answer takes.
enum class AnswerBytes : uint8_t {
  kAny,   // every byte: the options and block file names
  kText,  // only those the edited text takes: the search and replacement texts
};

// Takes the message line (opened, or only cleared when the command already
// holds it), writes the prompt's name and ": ", and reads an answer into the
// record; returns on NewLine. A byte the answer does not take beeps and
// changes nothing.
void promptInput(Workspace& w, const char* name, PromptView record, AnswerBytes bytes,
                 bool openFirst);

}  // namespace kavrin::engine
