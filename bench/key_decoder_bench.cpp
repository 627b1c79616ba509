// The terminal's key bytes turned into keystrokes: what every typed key costs
// before the engine sees it. The bytes come in 64-byte reads, as a fast typist
// or a terminal replaying keys hands them over.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "platform/key_decoder.h"

namespace kavrin::bench {
namespace {

// 10,000 keys: with `sequences`, every fourth key is a cursor or function key
// as xterm sends it (with and without modifiers), else plain letters.
std::string keyBytes(bool sequences) {
  constexpr std::string_view kSequences[] = {
      "\x1b[A", "\x1b[1;5D", "\x1b[6~", "\x1bOH", "\x1b[15~", "\x1b[1;2P", "\x1bx", "\x1b[3;5~",
  };
  std::string bytes;
  for (int i = 0; i < 10000; ++i) {
    if (sequences && i % 4 == 3)
      bytes += kSequences[(i / 4) % std::size(kSequences)];
    else
      bytes += static_cast<char>('a' + i % 26);
  }
  return bytes;
}

void BM_DecodeKeys(benchmark::State& state) {
  const std::string bytes = keyBytes(state.range(0) != 0);
  size_t keys = 0;
  for (auto _ : state) {
    platform::KeyDecoder d;
    keys = 0;
    for (size_t at = 0; at < bytes.size(); at += 64) {
      d.feed(std::string_view(bytes).substr(at, 64));
      while (d.hasKey()) {
        benchmark::DoNotOptimize(d.takeKey());
        ++keys;
      }
    }
  }
  state.counters["time_per_key"] =
      benchmark::Counter(static_cast<double>(keys) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(state.range(0) != 0 ? "a quarter cursor and function keys" : "letters only");
}
BENCHMARK(BM_DecodeKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavrin::bench
