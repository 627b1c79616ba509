#include "engine/text/rescue.h"

#include <algorithm>

#include "engine/text/line_buffer.h"

namespace kavrin::engine {

std::string rescueText(const Workspace& w, TextPos textEnd) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&w);
  // The last position that belongs to the workspace.
  const int last = std::max<int>(w.params.workspaceSize, kTextAreaStart) - 1;
  const int start = std::clamp<int>(w.textStart(), kTextAreaStart, last);
  const int end = std::clamp<int>(textEnd, start, last);
  auto append = [&](std::string& out, int from, int to) {  // [from, to)
    if (to > from) out.append(reinterpret_cast<const char*>(bytes + from), to - from);
  };

  std::string out;
  const bool lineEdited =
      (w.lineFlags & lineflag::kLoaded) && !(w.lineFlags & lineflag::kTruncated);
  if (lineEdited) {
    const int lineStart = std::clamp<int>(w.lineStart, start, end);
    const int lineEnd = std::clamp<int>(lineStart + w.lineTextLen, lineStart, end + 1);
    append(out, start, lineStart);
    uint8_t line[kLineBufferSize + 1];
    const int n = storedForm(w, lastNonBlank(w) + 1, line);
    out.append(reinterpret_cast<const char*>(line), static_cast<size_t>(n));
    append(out, lineEnd, end + 1);
  } else {
    append(out, start, end + 1);
  }
  if (bytes[end] == kEndOfFile) return out;  // after the run: stored and marked
  // During the run the text ends in the line break the run start appended;
  // a save leaves it out.
  if (out.ends_with("\r\n")) out.resize(out.size() - 2);
  out.push_back(static_cast<char>(kEndOfFile));
  return out;
}

}  // namespace kavrin::engine
