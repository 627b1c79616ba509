// One fuzz case: everything a caller hands the engine (file contents,
// workspace size, mode flags, exit-key table, queued keys, error list) and
// the keys typed, with the check points between them. The libFuzzer target
// decodes cases from bytes, the soak driver draws them from a seeded
// generator; both run them here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/workspace.h"
#include "platform/pc_console.h"

namespace kavrin::fuzz {

class SandboxFiles;

struct Case {
  // A keystroke and whether the invariants are checked when the engine next
  // asks for a key after it (the check also lets the screen catch up, as a
  // key that arrives late would; keys without one are typed ahead).
  struct Step {
    platform::Keystroke key;
    bool check = true;
    // The display's new size, taken just before this key; 0 for no resize.
    uint8_t resizeCols = 0, resizeRows = 0;
  };

  std::string text;        // the file's bytes
  bool fileExists = true;  // false: Load finds no file
  uint16_t workspaceSize = engine::kWorkspaceSize;
  uint16_t modeFlags = 1;            // of the first run; the resume bit is never set for it
  std::vector<uint8_t> exitKeys{0};  // the ExitKeyTable, ending with its 0
  std::string pendingKeys;           // queued for the first run (at most 255, no NUL)
  std::vector<uint8_t> errorList;    // 6-byte records and their end; empty: the Init list
  std::vector<Step> steps;
  // The resume (20h) and first-error (40h) bits of each further run, which
  // goes on with the keys the run before left over.
  std::vector<uint16_t> laterRuns;
  bool resetBetweenRuns = false;
  bool saveAtEnd = false;  // Save after the last run and compare the file
};

struct CaseResult {
  uint64_t keys = 0;    // keys the engine took
  uint64_t checks = 0;  // check points reached
  uint64_t screenChecks = 0;
  int runs = 0;
};

// Runs the case under the sandbox's file layer with a fresh console and
// instance. Throws CheckFailure when an invariant breaks (or an exception
// other than the script running out leaves the engine).
CaseResult runCase(const Case& c, SandboxFiles& files);

// The case as text: the set-up, the keys in key notation (a '|' after each
// key with a check point) and the file's bytes, for a reproduction.
std::string describe(const Case& c);

// A key in the notation of the in-memory console (parseKeys), or {0,HH} for
// an extended key that has no name there.
std::string keyNotation(platform::Keystroke k);

// Key bytes that could name a file outside the working directory are
// typed as '_' instead, so that no typed name leaves the sandbox.
uint8_t safeKey(uint8_t ascii);

}  // namespace kavrin::fuzz
