// kavrin-make's reading of a build's output: a large make log with the mix a
// real build prints (commands, directory lines, diagnostics with their quoted
// source lines and notes).
#include <benchmark/benchmark.h>

#include <string>

#include "make/diagnostic_parser.h"

namespace {

// `units` compile steps, every fourth with an error, its note and quote.
std::string buildLog(int units) {
  std::string log;
  for (int i = 0; i < units; ++i) {
    const std::string name = "src/module_" + std::to_string(i) + ".c";
    if (i % 50 == 0)
      log += "make[1]: Entering directory '/home/u/proj/sub" + std::to_string(i) + "'\n";
    log += "cc -Wall -O2 -c -o module_" + std::to_string(i) + ".o " + name + "\n";
    if (i % 4 == 0) {
      log += name + ": In function \u2018f\u2019:\n";
      log += name +
             ":12:17: error: expected \xe2\x80\x98;\xe2\x80\x99 before \xe2\x80\x98}\xe2\x80\x99 "
             "token\n";
      log += "   12 |         return 0\n      |                 ^\n      |                 ;\n";
      log += name + ":12:17: note: each undeclared identifier is reported only once\n";
    }
    if (i % 50 == 49) log += "make[1]: Leaving directory '/home/u/proj/sub'\n";
  }
  return log;
}

void BM_ParseMakeLog(benchmark::State& state) {
  const std::string log = buildLog(static_cast<int>(state.range(0)));
  size_t found = 0;
  for (auto _ : state) {
    found = kavrin::make::parseDiagnostics(log, "/home/u/proj").size();
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * log.size()));
  state.counters["lines"] = static_cast<double>(std::count(log.begin(), log.end(), '\n'));
  state.counters["diagnostics"] = static_cast<double>(found);
}
BENCHMARK(BM_ParseMakeLog)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
