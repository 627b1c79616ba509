// Where cases come from: a seeded generator for the soak driver (texts of
// realistic and of hostile lines, keys drawn from the key tables, prompts
// answered) and a decoder that turns the fuzzer's bytes into a case.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editor_case.h"

namespace kavrin::fuzz {

// A small deterministic generator (splitmix64), the same on every machine.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed) {}
  uint64_t next();
  // 0 .. n-1 (n > 0).
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  bool chance(uint32_t percent) { return below(100) < percent; }

 private:
  uint64_t s_;
};

// Case `index` of the soak run with `seed`, with about `keys` keys. With
// `noNul` the texts hold no NUL bytes (to look past a known fault).
Case randomCase(uint64_t seed, uint64_t index, size_t keys, bool noNul = false);

// The case the fuzzer's bytes describe: a few bytes of set-up (mode flags,
// workspace size, check density, exit-key table, error list, the text's
// kind and size), the text, then keys: a byte below F0h is that character
// code; F0h s is the extended key with scan code s; F1h b is the code b
// itself (for bytes F0h and up); F2h toggles the check points; F3h..FFh
// stand for often-used command sequences (block marks, find, replace,
// block copy and move, file start and end).
Case decodeCase(const uint8_t* data, size_t size);

}  // namespace kavrin::fuzz
