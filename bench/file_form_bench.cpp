// Load and Save of a full-size Linux text file, LF line ends and UTF-8, both
// translated: the file is 64,380 bytes on disk and as many in the editor.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench_editor.h"
#include "platform/file_form.h"

namespace kavrin::bench {
namespace {

// The sample text with LF line ends and as many "é" (two bytes each) in
// place of "e" as there were lines, so that the file is kFullText bytes and
// its text, with CR LF and PC bytes, is kFullText bytes too.
std::string linuxSample() {
  std::string lf;
  for (char c : sampleText()) {
    if (c != '\r') lf.push_back(c);
  }
  std::string out;
  size_t accents = kFullText - lf.size();
  for (char c : lf) {
    if (c == 'e' && accents > 0) {
      out += "\xC3\xA9";
      --accents;
    } else {
      out.push_back(c);
    }
  }
  if (out.size() != kFullText) throw std::runtime_error("the sample has too few e");
  return out;
}

void BM_LoadLfUtf8(benchmark::State& state) {
  BenchEditor e;
  e.writeFile(linuxSample());
  e.open();
  const std::string name = e.ed.params.fileName;
  for (auto _ : state) {
    if (e.ed.Load(name) != instance::kLoaded) throw std::runtime_error("Load failed");
  }
  if (e.ed.form.lineEnds != platform::LineEnds::kLf ||
      e.ed.form.characters != platform::Characters::kUtf8 ||
      e.ed.params.textEnd.value() != kFullText)
    throw std::runtime_error("the sample was not taken as an LF and UTF-8 file");
  state.SetLabel("64,380 bytes: read, form decided, LF and UTF-8 translated");
}
BENCHMARK(BM_LoadLfUtf8)->Unit(benchmark::kMicrosecond);

void BM_SaveLfUtf8(benchmark::State& state) {
  BenchEditor e;
  e.writeFile(linuxSample());
  e.open();
  for (auto _ : state) {
    if (e.ed.Save(false) != instance::kSaved) throw std::runtime_error("Save failed");
  }
  state.SetLabel("64,380 bytes: translated back, written beside, flushed, renamed");
}
BENCHMARK(BM_SaveLfUtf8)->Unit(benchmark::kMicrosecond);

// The translation of a save alone, without the file system.
void BM_TranslateForSave(benchmark::State& state) {
  BenchEditor e;
  e.writeFile(linuxSample());
  e.open();
  const std::string_view held(reinterpret_cast<const char*>(e.ed.text()),
                              e.ed.params.textEnd.value());
  for (auto _ : state) benchmark::DoNotOptimize(instance::diskBytes(held, e.ed.form, e.ed.charMap()));
  state.SetLabel("64,380 bytes held to LF and UTF-8");
}
BENCHMARK(BM_TranslateForSave)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavrin::bench
