#include "engine/text/rescue.h"

#include <algorithm>

#include "engine/text/line_buffer.h"
#include "platform/end_mark.h"

namespace kavrin::engine {

RescuePieces rescuePieces(const Workspace& w, TextPos textEnd, uint8_t* line) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&w);
  // The last position that belongs to the workspace.
  const int last = std::max<int>(w.params.workspaceSize, kTextAreaStart) - 1;
  const int start = std::clamp<int>(w.textStart().value(), kTextAreaStart, last);
  const int end = std::clamp<int>(textEnd.value(), start, last);
  auto range = [&](int from, int to) {  // [from, to)
    return RescuePieces::Piece{bytes + from, to > from ? static_cast<size_t>(to - from) : 0};
  };

  RescuePieces out;
  if (lineEdited(w, TextPos(end))) {
    const int lineStart = std::clamp<int>(w.lineStart.value(), start, end);
    const int lineEnd = std::clamp<int>(lineStart + w.lineTextLen, lineStart, end + 1);
    out.piece[0] = range(start, lineStart);
    out.piece[1] = {line, static_cast<size_t>(storedForm(w, lastNonBlank(w) + 1, line))};
    out.piece[2] = range(lineEnd, end + 1);
  } else {
    out.piece[0] = range(start, end + 1);
  }
  // Drops n bytes from the end of the pieces.
  auto dropFromEnd = [&](int n) {
    for (int i = 2; n > 0 && i >= 0; --i) {
      const size_t cut = std::min<size_t>(out.piece[i].size, static_cast<size_t>(n));
      out.piece[i].size -= cut;
      n -= static_cast<int>(cut);
    }
  };
  // The file's own form decides whether a mark follows the text.
  out.endMark = w.fileForm.endMark;
  if (bytes[end] == platform::kEndMark) {
    dropFromEnd(1);  // after the run: stored, and the engine's mark behind it
    return out;
  }
  // During the run the text ends in the line break the run start appended
  // (its CR may end one piece and its LF start the next); a save leaves it
  // out.
  auto fromEnd = [&](int k) -> const uint8_t* {  // the k-th byte from the end, 1-based
    for (int i = 2; i >= 0; --i) {
      const RescuePieces::Piece& p = out.piece[i];
      if (static_cast<size_t>(k) <= p.size) return p.data + p.size - k;
      k -= static_cast<int>(p.size);
    }
    return nullptr;
  };
  const uint8_t* lf = fromEnd(1);
  const uint8_t* cr = fromEnd(2);
  if (lf && cr && *lf == kLF && *cr == kCR) dropFromEnd(2);
  return out;
}

std::string rescueText(const Workspace& w, TextPos textEnd) {
  uint8_t line[RescuePieces::kLineRoom];
  const RescuePieces pieces = rescuePieces(w, textEnd, line);
  std::string out;
  for (const RescuePieces::Piece& p : pieces.piece)
    out.append(reinterpret_cast<const char*>(p.data), p.size);
  return out;
}

}  // namespace kavrin::engine
