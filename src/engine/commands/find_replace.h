// Find, find-and-replace and repeat, over one scanner of the text.
#pragma once

#include <array>
#include <cstdint>

#include "engine/base/workspace.h"

namespace kavrin::engine {

// searchFlags bits.
namespace search {
inline constexpr uint8_t kWholeWords = 0x01;
inline constexpr uint8_t kNoConfirm = 0x02;
inline constexpr uint8_t kIgnoreCase = 0x04;
inline constexpr uint8_t kGlobal = 0x08;
inline constexpr uint8_t kBackwards = 0x10;
inline constexpr uint8_t kLocal = 0x20;
inline constexpr uint8_t kSoundsLike = 0x40;
inline constexpr uint8_t kReplaceMode = 0x80;
}  // namespace search

// Byte classes, 256 entries: low four bits the sound code; 0x10 letter,
// 0x20 capital, 0x40 digit, 0x80 blank.
extern const std::array<uint8_t, 256> CharClassTable;

void Find(Workspace& w);
void FindReplace(Workspace& w);
void RepeatFind(Workspace& w);

}  // namespace kavrin::engine
