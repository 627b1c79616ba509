#include "engine/commands/goto_line.h"

#include <optional>
#include <string_view>

#include "engine/screen/message_line.h"
#include "engine/screen/prompt_input.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_place.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

// The answer without the blanks around it.
std::string_view trimmedAnswer(const Workspace& w) {
  std::string_view answer(reinterpret_cast<const char*>(w.lineAnswer.chars), w.lineAnswer.length);
  const size_t first = answer.find_first_not_of(' ');
  if (first == answer.npos) return {};
  return answer.substr(first, answer.find_last_not_of(' ') + 1 - first);
}

}  // namespace

void GotoLine(Workspace& w) {
  std::optional<TextPlace> place;
  for (;;) {
    promptInput(w, "Go to line", w.lineAnswer, AnswerBytes::kAny, true);
    const std::string_view answer = trimmedAnswer(w);
    if (answer.empty()) return;
    place = readTextPlace(answer);
    if (place) break;
    showMessageAndWait(w, "Not a line number (LINE or LINE:COL)", false);
  }
  storeLine(w);
  // The text as the caller holds it: without the line break the run added
  // behind it, so that a line past the end is the last, as +LINE has it.
  const TextPos start = w.textStart();
  const std::string_view text(reinterpret_cast<const char*>(&w.at(start)),
                              static_cast<size_t>(w.textEnd() - start - 1));
  gotoTextPos(w, start + placeOffset(text, *place));
}

}  // namespace kavrin::engine
