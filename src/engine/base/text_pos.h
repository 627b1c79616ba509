// A byte position in the workspace. Positions are 16-bit offsets from the
// start of the workspace, and moving one by a count wraps modulo 2^16, as
// every position of the engine does. A number becomes a position only by
// saying so (TextPos(n)), so a LineBuffer column, a length or a row cannot
// pass silently where a position is meant, nor a position where a number is.
#pragma once

#include <compare>
#include <cstdint>

namespace kavrin::engine {

class TextPos {
 public:
  constexpr TextPos() = default;
  // Wraps modulo 2^16: TextPos(-1) is position FFFFh.
  constexpr explicit TextPos(int value) : value_(static_cast<uint16_t>(value)) {}

  // The position as a number: an offset from the start of the workspace (or,
  // between engine calls, from the first text byte; see EngineParams).
  constexpr uint16_t value() const { return value_; }

  constexpr TextPos& operator+=(int count) {
    value_ = static_cast<uint16_t>(value_ + count);
    return *this;
  }
  constexpr TextPos& operator-=(int count) { return *this += -count; }
  constexpr TextPos& operator++() { return *this += 1; }
  constexpr TextPos& operator--() { return *this -= 1; }
  constexpr TextPos operator++(int) {
    TextPos before = *this;
    ++*this;
    return before;
  }
  constexpr TextPos operator--(int) {
    TextPos before = *this;
    --*this;
    return before;
  }

  friend constexpr TextPos operator+(TextPos p, int count) { return p += count; }
  friend constexpr TextPos operator-(TextPos p, int count) { return p -= count; }
  // The number of bytes from b to a: negative when a lies before b.
  friend constexpr int operator-(TextPos a, TextPos b) { return int{a.value_} - int{b.value_}; }

  friend constexpr bool operator==(TextPos, TextPos) = default;
  friend constexpr std::strong_ordering operator<=>(TextPos, TextPos) = default;

 private:
  uint16_t value_ = 0;
};
static_assert(sizeof(TextPos) == 2, "a position keeps its two bytes in the state record");

}  // namespace kavrin::engine
