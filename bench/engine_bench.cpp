// Engine operations on the in-memory console, timed from inside the run: a
// scripted action stamps the clock where the measured keys begin and another
// where the engine next asks for a key with nothing waiting (so the window
// and the status row have caught up). Set-up, Init and the file write stay
// outside the span unless the figure is the load itself.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "bench_editor.h"
#include "engine/screen/status_row.h"
#include "instance/start_modes.h"

namespace kavrin::bench {
namespace {

// The process's peak resident memory so far, in KiB.
long peakRssKib() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The two stamps of one measured span.
struct Span {
  Clock::time_point begin, end;
  double seconds() const { return bench::seconds(end - begin); }
};

// Queues: a stamp, the keys, a stamp (the caller queues Quit). With `keepUp` every key of
// the span looks as if it came after the screen caught up with the one
// before (the refresh and the status row run in full after each key);
// otherwise the keys are typed ahead, as fast as the keyboard buffer fills.
void queueSpan(BenchEditor& e, Span& span, const std::string& keys, bool keepUp) {
  e.console.clearScript();
  e.console.then([&e, &span, keepUp] {
    e.console.setKeysLookAbsent(keepUp);
    span.begin = Clock::now();
  });
  e.console.type(keys);
  e.console.then([&e, &span] {
    span.end = Clock::now();
    e.console.setKeysLookAbsent(false);
  });
}

// True when the current line is the text's last line.
bool onLastLine(engine::Workspace& w) {
  for (engine::TextPos p = w.lineStart; p < w.textEnd(); ++p)
    if (w.at(p) == '\n') return false;
  return true;
}

// The mean span per key in microseconds, from the spans summed over the
// iterations (the library's rates would divide by the CPU time of the whole
// iteration, set-up included).
double perKeyMicroseconds(const benchmark::State& state, double totalSeconds, int keys) {
  double n = static_cast<double>(state.iterations());
  return n > 0 ? totalSeconds * 1e6 / (n * keys) : 0;
}

std::string repeat(std::string_view key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}

void BM_LoadAndFirstScreen(benchmark::State& state) {
  BenchEditor e;
  e.writeFile(sampleText());
  for (auto _ : state) {
    Span span;
    e.console.clearScript();
    e.console.then([&span] { span.end = Clock::now(); });
    e.console.type("^K^D");
    span.begin = Clock::now();
    e.open();
    e.run();
    state.SetIterationTime(span.seconds());
  }
  state.SetLabel("Init+Load+Reset+Run to the first idle, 64,380 bytes");
}
BENCHMARK(BM_LoadAndFirstScreen)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 10,000 keys: words, a line break after about every 60 characters.
std::string typedKeys() {
  std::string keys;
  int col = 0, n = 0;
  const std::string_view words[] = {"the ", "quick ", "brown ", "fox ",  "jumps ", "over ",
                                    "a ",   "lazy ",  "dog; ",  "then ", "types ", "again "};
  for (size_t i = 0; n < 10000; ++i) {
    if (col >= 60) {
      keys += "<Enter>";
      col = 0;
      ++n;
      continue;
    }
    std::string_view w = words[(i * 7) % std::size(words)];
    for (char c : w) {
      if (n == 10000) break;
      keys += c;
      ++col;
      ++n;
    }
  }
  return keys;
}

void BM_TypeBurst(benchmark::State& state) {
  const bool keepUp = state.range(0) != 0;
  // Room for the 10,000 keys (line breaks add two bytes) above the warning.
  std::string text = sampleLines(kFullText - 10200 - kLowSpace);
  std::string keys = typedKeys();
  BenchEditor e;
  e.writeFile(text);
  size_t grown = 0;
  double total = 0;
  for (auto _ : state) {
    Span span;
    e.open();
    queueSpan(e, span, keys, keepUp);
    e.console.type("^K^D");
    e.run();
    state.SetIterationTime(span.seconds());
    total += span.seconds();
    grown = e.ed.params.textEnd.value() - text.size();
  }
  state.counters["us_per_key"] = perKeyMicroseconds(state, total, 10000);
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["bytes_added"] = static_cast<double>(grown);
  state.SetLabel(keepUp ? "screen keeps up with every key" : "keys typed ahead");
}
BENCHMARK(BM_TypeBurst)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Presses `key` `count` times from the first line, with the screen keeping
// up; reports the time per key and whether the last line was reached.
void runToLastLine(benchmark::State& state, std::string_view key, int count) {
  std::string text = sampleText();
  BenchEditor e;
  e.writeFile(text);
  bool reached = true;
  double total = 0;
  for (auto _ : state) {
    Span span;
    e.open();
    queueSpan(e, span, repeat(key, count), true);
    e.console.then([&] { reached = reached && onLastLine(e.ws()); });
    e.console.type("^K^D");
    e.run();
    state.SetIterationTime(span.seconds());
    total += span.seconds();
  }
  if (!reached) state.SkipWithError("the keys did not reach the last line");
  state.counters["keys"] = count;
  state.counters["us_per_key"] = perKeyMicroseconds(state, total, count);
}

void BM_PageDownToLastLine(benchmark::State& state) {
  int lines = lineCount(sampleText()) + 1;
  runToLastLine(state, "<PgDn>", lines / 22 + 1);
}
BENCHMARK(BM_PageDownToLastLine)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LineDownThroughText(benchmark::State& state) {
  int lines = lineCount(sampleText()) + 1;
  runToLastLine(state, "<Down>", lines - 1);
}
BENCHMARK(BM_LineDownThroughText)->UseManualTime()->Unit(benchmark::kMillisecond);

// The longest sample whose text, once every 'e' is doubled, still leaves the
// warning's 500 bytes free.
std::string replaceText(int& occurrences) {
  std::string t = sampleText();
  size_t cut = t.size();
  for (;;) {
    std::string s = t.substr(0, cut);
    size_t k = 0;
    for (char c : s) k += c == 'e';
    if (s.size() + k + kLowSpace <= kFullText) {
      occurrences = static_cast<int>(k);
      return s;
    }
    cut = t.rfind('\n', cut - 2) + 1;
  }
}

void BM_GlobalReplaceNoConfirm(benchmark::State& state) {
  int occurrences = 0;
  std::string text = replaceText(occurrences);
  BenchEditor e;
  e.writeFile(text);
  size_t grown = 0;
  for (auto _ : state) {
    Span span;
    e.open();
    // F2 is bound nowhere: a key waiting behind the options, as typed ahead.
    queueSpan(e, span, "^Q^Ae<Enter>ee<Enter>GN<Enter><F2>", false);
    e.console.type("^K^D");
    e.run();
    state.SetIterationTime(span.seconds());
    grown = e.ed.params.textEnd.value() - text.size();
  }
  if (grown != static_cast<size_t>(occurrences)) state.SkipWithError("not every 'e' was replaced");
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.counters["replacements"] = occurrences;
  state.SetLabel("'e' by 'ee', options GN, keys typed ahead");
}
BENCHMARK(BM_GlobalReplaceNoConfirm)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SoundAlikeNotFound(benchmark::State& state) {
  BenchEditor e;
  e.writeFile(sampleText());
  bool notFound = true;
  for (auto _ : state) {
    Span span;
    e.open();
    e.console.clearScript();
    e.console.then([&] { span.begin = Clock::now(); });
    e.console.type("^Q^FThompsen<Enter>S<Enter>");
    // The search's message waits for Esc: the stamp runs at that wait.
    e.console.then([&] {
      span.end = Clock::now();
      notFound = notFound &&
                 e.console.screen().rowText(0).find("Search string not found") != std::string::npos;
    });
    e.console.type("<Esc>^K^D");
    e.run();
    state.SetIterationTime(span.seconds());
  }
  if (!notFound) state.SkipWithError("the search did not end with \"Search string not found\"");
  state.SetLabel("\"Thompsen\", option S, from the first line over 64,380 bytes");
}
BENCHMARK(BM_SoundAlikeNotFound)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_CopyBlock30000(benchmark::State& state) {
  constexpr size_t kBlock = 30000;
  std::string text = sampleLines(kFullText - kBlock - kLowSpace);
  BenchEditor e;
  e.writeFile(text);
  size_t grown = 0;
  for (auto _ : state) {
    Span span;
    e.open(1 | engine::mode::kBlockShown);
    // The block is the text's last 30,000 bytes; the cursor is on the first
    // byte, so the whole text moves to make room.
    e.ed.params.blockBegin = engine::TextPos(static_cast<int>(text.size() - kBlock));
    e.ed.params.blockEnd = engine::TextPos(static_cast<int>(text.size()));
    e.ed.params.cursorOffset = 0;
    queueSpan(e, span, "^K^C", true);
    e.console.type("^K^D");
    e.run();
    state.SetIterationTime(span.seconds());
    grown = e.ed.params.textEnd.value() - text.size();
  }
  if (grown != kBlock) state.SkipWithError("the block was not copied");
  state.counters["text_bytes"] = static_cast<double>(text.size());
  state.SetLabel("30,000-byte block copied to the text's start");
}
BENCHMARK(BM_CopyBlock30000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 10,000 steps of the change history on the full 64,380-byte sample: in
// overwrite mode x and y typed by turns over one character, a cursor move
// ending each step, so that the text keeps its size. Reports what the
// history holds by its own count and the process's peak resident memory
// before and after (run this benchmark alone for the peak to be its own).
void BM_HistoryOf10000Steps(benchmark::State& state) {
  constexpr int kSteps = 10000;
  std::string keys = "<Ins>";
  for (int i = 0; i < kSteps / 2; ++i) keys += "x<Left>y<Left>";
  BenchEditor e;
  e.writeFile(sampleText());
  size_t held = 0, steps = 0;
  long rssBefore = peakRssKib(), rssAfter = 0;
  for (auto _ : state) {
    Span span;
    e.open();
    queueSpan(e, span, keys, false);
    e.console.type("^K^D");
    e.run();
    state.SetIterationTime(span.seconds());
    held = e.ed.history()->bytes();
    steps = e.ed.history()->undoSteps();
    rssAfter = peakRssKib();
  }
  if (steps != static_cast<size_t>(kSteps)) state.SkipWithError("not every step was kept");
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["history_KiB"] = static_cast<double>(held) / 1024;
  state.counters["peak_rss_KiB"] = static_cast<double>(rssAfter);
  state.counters["peak_rss_growth_KiB"] = static_cast<double>(rssAfter - rssBefore);
  state.SetLabel("64,380-byte text, 10,000 one-character steps");
}
BENCHMARK(BM_HistoryOf10000Steps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StatusLineCountOnLastLine(benchmark::State& state) {
  std::string text = sampleText();
  BenchEditor e;
  e.writeFile(text);
  e.open();
  e.ed.params.cursorOffset = static_cast<uint16_t>(text.size());  // the last line
  e.console.then([&] {
    engine::Workspace& w = e.ws();
    e.console.setKeysLookAbsent(true);
    for (auto _ : state) {
      w.shownLineStart = engine::TextPos();  // makes the status row count the lines again
      engine::updateStatus(w);
    }
    e.console.setKeysLookAbsent(false);
    if (!onLastLine(w) || w.shownLineStart != w.lineStart)
      state.SkipWithError("the count did not run on the last line");
  });
  e.console.type("^K^D");
  e.run();
  state.SetLabel("line number of the last line of 64,380 bytes");
}
BENCHMARK(BM_StatusLineCountOnLastLine)->Unit(benchmark::kMicrosecond);

// F1 over the full text on its last page, three pages down the list, Esc
// back to the text: every step with the screen catching up.
void BM_HelpScreenAndBack(benchmark::State& state) {
  const std::string text = sampleText();
  BenchEditor e;
  e.writeFile(text);
  double total = 0;
  for (auto _ : state) {
    Span span;
    e.open();
    e.ed.params.cursorOffset = static_cast<uint16_t>(text.size() - 1);
    queueSpan(e, span, "<F1><PgDn><PgDn><PgDn><Esc>", true);
    e.console.type("^K^D");
    e.run();
    state.SetIterationTime(span.seconds());
    total += span.seconds();
  }
  state.counters["us_per_key"] = perKeyMicroseconds(state, total, 5);
  state.SetLabel("F1, 3 x PgDn, Esc, the text on its last page");
}
BENCHMARK(BM_HelpScreenAndBack)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The start-mode rule on the full sample text, as a file of that name.
void BM_StartModesOfAFullText(benchmark::State& state) {
  const std::string text = sampleText();
  for (auto _ : state) benchmark::DoNotOptimize(instance::modesFromFile("notes.txt", text));
  state.SetLabel("64,380 bytes, 1,471 lines");
}
BENCHMARK(BM_StartModesOfAFullText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavrin::bench

// The benchmarks; or, with --write-sample=PATH as the only argument, writes
// the 64,380-byte sample text to PATH (for the whole-program script).
int main(int argc, char** argv) {
  constexpr std::string_view kWrite = "--write-sample=";
  if (argc == 2 && std::string_view(argv[1]).substr(0, kWrite.size()) == kWrite) {
    std::string text = kavrin::bench::sampleText();
    std::FILE* f = std::fopen(argv[1] + kWrite.size(), "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
      std::perror(argv[1] + kWrite.size());
      return 1;
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
