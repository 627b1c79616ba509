// Load and Save of a full-size Linux text file, LF line ends and UTF-8, both
// translated: the file is 64,380 bytes on disk and as many in the editor.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench_editor.h"
#include "platform/file_form.h"

namespace kavrin::bench {
namespace {

// The sample text with LF line ends and as many characters of two bytes in
// place of "e" as there were lines, so that the file is kFullText bytes and
// its text, with CR LF and one byte a character, is kFullText bytes too. The
// n-th such character is `twoBytes(n)`.
template <typename TwoBytes>
std::string linuxSample(TwoBytes twoBytes) {
  std::string lf;
  for (char c : sampleText()) {
    if (c != '\r') lf.push_back(c);
  }
  std::string out;
  const size_t wanted = kFullText - lf.size();
  size_t n = 0;
  for (char c : lf) {
    if (c == 'e' && n < wanted) {
      out += twoBytes(n++);
    } else {
      out.push_back(c);
    }
  }
  if (out.size() != kFullText) throw std::runtime_error("the sample has too few e");
  return out;
}

// Every such character an "é", which has its PC byte.
std::string linuxSample() {
  return linuxSample([](size_t) { return std::string("\xC3\xA9"); });
}

// The characters in turn 100 Cyrillic letters (U+0410 to U+0473), none of
// which has a PC byte: each takes a byte of the file's character map.
constexpr char32_t kFirstMapped = 0x410;
constexpr size_t kMappedCount = 100;
std::string mappedSample() {
  return linuxSample([](size_t n) {
    const auto ch = static_cast<char32_t>(kFirstMapped + n % kMappedCount);
    return std::string{static_cast<char>(0xC0 | (ch >> 6)), static_cast<char>(0x80 | (ch & 0x3F))};
  });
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
  for (auto _ : state)
    benchmark::DoNotOptimize(instance::diskBytes(held, e.ed.form, e.ed.charMap()));
  state.SetLabel("64,380 bytes held to LF and UTF-8");
}
BENCHMARK(BM_TranslateForSave)->Unit(benchmark::kMicrosecond);

// The same with 100 distinct characters outside the PC set, each given a
// byte of the character map as the file loads.
void BM_LoadMappedUtf8(benchmark::State& state) {
  BenchEditor e;
  e.writeFile(mappedSample());
  e.open();
  const std::string name = e.ed.params.fileName;
  for (auto _ : state) {
    if (e.ed.Load(name) != instance::kLoaded) throw std::runtime_error("Load failed");
  }
  if (e.ed.form.characters != platform::Characters::kUtf8 ||
      e.ed.charMap().givenCount() != static_cast<int>(kMappedCount) ||
      e.ed.params.textEnd.value() != kFullText)
    throw std::runtime_error("the sample's characters were not all mapped");
  state.SetLabel("64,380 bytes, 100 mapped characters: read, mapped, translated");
}
BENCHMARK(BM_LoadMappedUtf8)->Unit(benchmark::kMicrosecond);

void BM_SaveMappedUtf8(benchmark::State& state) {
  BenchEditor e;
  e.writeFile(mappedSample());
  e.open();
  if (e.ed.charMap().givenCount() != static_cast<int>(kMappedCount))
    throw std::runtime_error("the sample's characters were not all mapped");
  for (auto _ : state) {
    if (e.ed.Save(false) != instance::kSaved) throw std::runtime_error("Save failed");
  }
  state.SetLabel("64,380 bytes, 100 mapped characters: translated back, written, renamed");
}
BENCHMARK(BM_SaveMappedUtf8)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kavrin::bench
