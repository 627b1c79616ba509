// kavrin-make's reading of a large build log: a million lines with 10,000
// GCC errors (each with its excerpt and note), the lines between them
// compiler commands without a colon, or libtool lines with colons in every
// one. Against it, a plain scan that counts ": error:" as grep -c does.
// bench/make_log.py times the whole program against grep itself.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "make/diagnostic_parser.h"

namespace {

constexpr int kLines = 1'000'000;
constexpr int kErrors = 10'000;
constexpr int kFiles = 500;

std::string millionLineLog(bool colons) {
  std::string log;
  log.reserve(56u << 20);
  const int every = kLines / kErrors;
  for (int block = 0; block < kErrors; ++block) {
    const std::string name = "src/module_" + std::to_string(block % kFiles) + ".c";
    const std::string line = std::to_string(block % 30 + 1);
    log += name +
           ": In function \xe2\x80\x98"
           "f_" +
           line + "\xe2\x80\x99:\n";
    log += name + ":" + line +
           ":32: error: \xe2\x80\x98y\xe2\x80\x99 undeclared (first use in this function)\n";
    log += "   " + line + " | int f_" + line + "(int x) { return y + compute_value(x); }\n";
    log += "      |                                ^\n";
    log += name + ":" + line +
           ":32: note: each undeclared identifier is reported only once for each function it "
           "appears in\n";
    for (int k = 0; k < every - 5; ++k) {
      const std::string n = std::to_string(block * every + k);
      const std::string src = std::to_string((block * every + k) % kFiles);
      if (colons)
        log += "libtool: compile:  gcc -O2 -g -c src/m" + src + ".c -o m" + n + ".o\n";
      else
        log += "gcc -Wall -O2 -g -pipe -c -o obj/m" + n + ".o src/m" + src + ".c\n";
    }
  }
  return log;
}

const std::string& logOf(int colons) {
  static const std::string plain = millionLineLog(false), withColons = millionLineLog(true);
  return colons ? withColons : plain;
}

void BM_ParseMillionLineLog(benchmark::State& state) {
  const std::string& log = logOf(static_cast<int>(state.range(0)));
  size_t found = 0;
  for (auto _ : state) {
    found = kavrin::make::parseDiagnostics(log, "/home/u/proj").size();
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
  state.counters["diagnostics"] = static_cast<double>(found);
}
BENCHMARK(BM_ParseMillionLineLog)->Arg(0)->Arg(1)->ArgName("colons")->Unit(benchmark::kMillisecond);

// The floor: one pass counting ": error:", as grep -c does.
void BM_PlainScanCountErrors(benchmark::State& state) {
  const std::string& log = logOf(static_cast<int>(state.range(0)));
  constexpr std::string_view kNeedle = ": error:";
  size_t count = 0;
  for (auto _ : state) {
    count = 0;
    const char* p = log.data();
    const char* const end = p + log.size();
    while (const void* hit =
               memmem(p, static_cast<size_t>(end - p), kNeedle.data(), kNeedle.size())) {
      ++count;
      p = static_cast<const char*>(hit) + kNeedle.size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
  state.counters["errors"] = static_cast<double>(count);
}
BENCHMARK(BM_PlainScanCountErrors)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("colons")
    ->Unit(benchmark::kMillisecond);

}  // namespace
