// Helpers for key-script tests of the cursor and editing commands: where the
// cursor stands half way through a script, and what the window must show for
// a text, built independently of the engine's drawing code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/workspace.h"
#include "support/editor_fixture.h"

namespace kavrin::engine::probe {

// Number of the line (from 0) that holds text position p.
inline int lineOf(Workspace& w, TextPos p) {
  int n = 0;
  for (TextPos q = w.textStart(); q < p; ++q)
    if (w.at(q) == '\n') ++n;
  return n;
}

// The cursor and the view as the command loop leaves them before it reads
// the next key.
struct Where {
  int line = -1;  // the current line's number
  int col = -1;   // cursorPtr
  int row = -1;   // cursorRow
  int top = -1;   // the number of the line on row 1
  bool operator==(const Where&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const Where& w) {
  return o << "{line " << w.line << ", col " << w.col << ", row " << w.row << ", top " << w.top
           << "}";
}

// Queues an action that records the cursor into `out` once the keys typed
// so far have been handled.
inline void record(testing::EditorFixture& f, Where& out) {
  f.console.then([&f, &out] {
    Workspace& w = f.ws();
    out = {lineOf(w, w.lineStart), w.cursorPtr, w.cursorRow, lineOf(w, w.topLine)};
  });
}

// The lines of a text, split at CR LF; a text ending with CR LF has an empty
// last line, as the window shows it.
inline std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (;;) {
    size_t at = text.find("\r\n", from);
    if (at == std::string_view::npos) {
      lines.emplace_back(text.substr(from));
      return lines;
    }
    lines.emplace_back(text.substr(from, at - from));
    from = at + 2;
  }
}

// A line of the text as an 80-column window row shows it unscrolled: TABs
// to the next multiple of 8, other control bytes as their letter, 255 as 1,
// a lone CR ending what is shown, cut before the last column.
inline std::string shown(std::string_view line) {
  std::string row;
  for (char ch : line) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '\t') {
      do row += ' ';
      while (row.size() % 8 != 0);
    } else if (c == '\r') {
      break;
    } else if (c < 0x20) {
      row += static_cast<char>(c + 64);
    } else {
      row += static_cast<char>(c == 0xFF ? 1 : c);
    }
  }
  row.resize(79, ' ');
  return row + ' ';
}

// Rows 1 to 23 must show lines[top...] (blank below the end of the text).
inline void expectView(const testing::EditorFixture& f, const std::vector<std::string>& lines,
                       size_t top, const std::string& context = "") {
  for (int r = 1; r <= 23; ++r) {
    size_t i = top + static_cast<size_t>(r) - 1;
    std::string want = i < lines.size() ? shown(lines[i]) : std::string(80, ' ');
    ASSERT_EQ(f.row(r), want) << "row " << r << ", view from line " << top << " " << context;
  }
}

// After a run: the window shows the handed-back text from the engine's top
// line on.
inline void expectViewOfText(testing::EditorFixture& f, const std::string& context = "") {
  std::string text = f.text();
  Workspace& w = f.ws();
  int top = 0;
  for (TextPos q = w.textStart(); q < w.topLine; ++q)
    if (w.at(q) == '\n') ++top;
  expectView(f, splitLines(text), static_cast<size_t>(top), context);
}

// Lines "L00", "L01", ... joined by CR LF, without a final line break.
inline std::string numberedLines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    if (i > 0) text += "\r\n";
    text += 'L';
    text += static_cast<char>('0' + i / 10);
    text += static_cast<char>('0' + i % 10);
  }
  return text;
}

}  // namespace kavrin::engine::probe
