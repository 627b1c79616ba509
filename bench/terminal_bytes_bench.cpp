// Bytes the terminal backend sends for typical changes of the screen, each
// beside the least a terminal needs for the same change. The engine runs on
// the in-memory console with the screen keeping up after every key (as the
// terminal console presents before it waits for a key); the PC screen is
// copied before and after the keys, and the terminal backend's renderer,
// with the capabilities terminfo gives for xterm-256color on 80x25, renders
// the change into a buffer.
//
// The least for a change: the bytes of the glyphs of the cells that differ
// (character or attribute; UTF-8 as the renderer sends CP437), plus one
// absolute cursor move to where the cursor ends. For a whole screen the cells
// are those that are not blanks of the screen's commonest blank colour (what
// a cleared terminal already shows). For a one-line scroll the least is the
// smaller of that and a scroll of the text rows (set the region, scroll,
// reset: 13 bytes) followed by the cells that still differ.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "bench_editor.h"
#include "frontend/editor_session.h"
#include "platform/cp437.h"
#include "platform/screen_renderer.h"
#include "platform/terminal_caps.h"
#include "platform/text_console.h"

namespace kavrin::bench {
namespace {

using platform::Cell;
using platform::PcScreen;

platform::RenderCaps xtermCaps() {
  unsetenv("COLORTERM");
  unsetenv("NO_COLOR");
  platform::RenderCaps caps;
  std::string error;
  if (!platform::probeTerminal("xterm-256color", caps, error)) throw std::runtime_error(error);
  return caps;
}

size_t glyphBytes(uint8_t ch) {
  std::string s;
  if (ch == ' ' || ch == 0 || ch == 0xFF)
    s = " ";
  else
    platform::appendUtf8(s, platform::cp437ToUnicode(ch));
  return s.size();
}

size_t cursorMoveBytes(const PcScreen& s) {
  // ESC [ row ; col H, the numbers left out where they are 1.
  auto digits = [](int n) { return std::to_string(n).size(); };
  int row = s.cursorRow() + 1, col = s.cursorCol() + 1;
  size_t n = 3;
  if (row != 1 || col != 1) n += digits(row);
  if (col != 1) n += 1 + digits(col);
  return n;
}

// Glyph bytes of the cells of rows top..bottom of `after` that differ from
// `before` shifted up by `shift` rows (rows shifted in count as blank).
size_t changedCellBytes(const PcScreen& before, const PcScreen& after, int top, int bottom,
                        int shift) {
  size_t n = 0;
  for (int r = top; r <= bottom; ++r)
    for (int c = 0; c < after.cols(); ++c) {
      int from = r + shift;
      Cell was = (from >= top && from <= bottom) ? before.at(c, from) : Cell{' ', 0x07};
      if (!(was == after.at(c, r))) n += glyphBytes(after.at(c, r).ch);
    }
  return n;
}

size_t leastForChange(const PcScreen& before, const PcScreen& after) {
  return changedCellBytes(before, after, 0, after.rows() - 1, 0) + cursorMoveBytes(after);
}

size_t leastForScroll(const PcScreen& before, const PcScreen& after) {
  constexpr size_t kScroll = 13;  // ESC[2;24r ESC[S ESC[r
  size_t scrolled = kScroll + changedCellBytes(before, after, 0, 0, 0) +
                    changedCellBytes(before, after, 1, 23, 1) +
                    changedCellBytes(before, after, 24, 24, 0) + cursorMoveBytes(after);
  return std::min(leastForChange(before, after), scrolled);
}

size_t leastForWholeScreen(const PcScreen& s) {
  std::map<uint8_t, int> blanks;  // blank cells by background
  for (int r = 0; r < s.rows(); ++r)
    for (int c = 0; c < s.cols(); ++c)
      if (s.at(c, r).ch == ' ') ++blanks[static_cast<uint8_t>(s.at(c, r).attr >> 4)];
  uint8_t common = 0;
  int most = -1;
  for (auto [bg, n] : blanks)
    if (n > most) most = n, common = bg;
  size_t n = 0;
  for (int r = 0; r < s.rows(); ++r)
    for (int c = 0; c < s.cols(); ++c) {
      const Cell& cell = s.at(c, r);
      if (cell.ch == ' ' && (cell.attr >> 4) == common) continue;
      n += glyphBytes(cell.ch);
    }
  return n + cursorMoveBytes(s);
}

// The screens around each measured change of one editing session.
struct Screens {
  PcScreen first;                    // the first complete screen
  PcScreen typedBefore, typedAfter;  // 'x' typed at the start of a 50-character line
  PcScreen downBefore, downAfter;    // LineDown with the cursor on the lowest cursor row
  PcScreen pageBefore, pageAfter;    // PageDown
};

// A copy of the live screen; the live screen starts collecting scroll
// events afresh, so that the next copy carries only the later scrolls.
PcScreen snapshot(PcScreen& live) {
  PcScreen copy = live;
  live.takeScrollEvents();
  return copy;
}

Screens recordSession() {
  Screens s;
  BenchEditor e;
  // Room for the typed character: the full text could not store its line.
  e.writeFile(sampleLines(kFullText - kLowSpace));
  platform::TextConsole text(e.console);
  frontend::paintHelpLine(text);  // the front end's row 25, as the program shows it
  e.open();
  PcScreen& live = e.console.screen();
  auto shot = [&](PcScreen& into) { e.console.then([&] { into = snapshot(live); }); };
  e.console.setKeysLookAbsent(true);
  shot(s.first);
  shot(s.typedBefore);  // the first line has 50 characters; the cursor is at its start
  e.console.type("x");
  shot(s.typedAfter);
  for (int i = 0; i < 21; ++i) e.console.type("<Down>");
  shot(s.downBefore);  // row 22, the lowest the cursor takes
  e.console.type("<Down>");
  shot(s.downAfter);
  shot(s.pageBefore);
  e.console.type("<PgDn>");
  shot(s.pageAfter);
  e.console.type("^K^D");
  e.run();
  return s;
}

const Screens& session() {
  static const Screens s = recordSession();
  return s;
}

// The bytes with ESC as \e and other control bytes as \xHH, for reading.
std::string escaped(const std::string& bytes) {
  std::string s;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      s += "\\e";
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    } else {
      s += static_cast<char>(c);
    }
  }
  return s;
}

// Renders `after` on a terminal that shows `before` (or, with `before`
// null, on a terminal whose contents are unknown) and reports the bytes.
void reportRender(benchmark::State& state, const PcScreen* before, const PcScreen& after,
                  size_t least) {
  size_t bytes = 0;
  for (auto _ : state) {
    platform::ScreenRenderer r(xtermCaps());
    r.setTerminalSize(80, 25);
    std::string out;
    if (before) {
      PcScreen b = *before;
      r.render(b, out);
      out.clear();
    }
    PcScreen a = after;
    auto t0 = Clock::now();
    r.render(a, out);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    bytes = out.size();
    if (std::getenv("KAVRIN_BENCH_DUMP"))
      std::fprintf(stderr, "%s: %s\n", "render", escaped(out).c_str());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["least"] = static_cast<double>(least);
  state.counters["ratio"] = least ? static_cast<double>(bytes) / static_cast<double>(least) : 0;
}

void BM_TermFirstScreen(benchmark::State& state) {
  const Screens& s = session();
  reportRender(state, nullptr, s.first, leastForWholeScreen(s.first));
}
BENCHMARK(BM_TermFirstScreen)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TermTypedCharacter(benchmark::State& state) {
  const Screens& s = session();
  reportRender(state, &s.typedBefore, s.typedAfter, leastForChange(s.typedBefore, s.typedAfter));
}
BENCHMARK(BM_TermTypedCharacter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TermLineDownOnLowestRow(benchmark::State& state) {
  const Screens& s = session();
  if (s.downBefore.cursorRow() != 22) return state.SkipWithError("LineDown did not reach row 22");
  reportRender(state, &s.downBefore, s.downAfter, leastForScroll(s.downBefore, s.downAfter));
}
BENCHMARK(BM_TermLineDownOnLowestRow)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_TermPageDown(benchmark::State& state) {
  const Screens& s = session();
  reportRender(state, &s.pageBefore, s.pageAfter, leastForChange(s.pageBefore, s.pageAfter));
}
BENCHMARK(BM_TermPageDown)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TermFullRepaint(benchmark::State& state) {
  // The screen after PageDown painted again from scratch (as after a resize).
  const Screens& s = session();
  reportRender(state, nullptr, s.pageAfter, leastForWholeScreen(s.pageAfter));
}
BENCHMARK(BM_TermFullRepaint)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavrin::bench
