// The libFuzzer target: the input bytes describe a case (see decodeCase);
// a broken invariant aborts with the message and the case in key notation.
// With KAVRIN_FUZZ_PRINT set every case is printed before it runs.
#include <cstdio>
#include <cstdlib>

#include "case_generator.h"
#include "invariants.h"
#include "sandbox_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kavrin::fuzz;
  static SandboxFiles* files = new SandboxFiles();  // lives as long as the process
  Case c = decodeCase(data, size);
  if (std::getenv("KAVRIN_FUZZ_PRINT")) std::fprintf(stderr, "%s", describe(c).c_str());
  try {
    runCase(c, *files);
  } catch (const CheckFailure& f) {
    std::fprintf(stderr, "FAIL %s\n\n%s", f.what(), describe(c).c_str());
    std::abort();
  }
  return 0;
}
