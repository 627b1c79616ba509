#include "engine/blocks/prompt_input.h"

namespace kavrin::engine {

// Not built yet: every prompt answers empty until its module lands.
void promptInput(Workspace&, PromptRecord& record) {
  record.length = 0;
  record.chars[0] = 0;
}

}  // namespace kavrin::engine
