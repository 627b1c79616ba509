// The caller's handle on one engine: set-up, loading and saving the file, and
// the engine entries through the call gate.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/entries.h"
#include "engine/core/workspace.h"

namespace kavrin::instance {

using engine::EngineParams;
using engine::KeyboardHook;

// The three colour sets, in the order mono, black-and-white, colour.
inline constexpr engine::ColourSet kMonoSet{0x0F, 0x07, 0x07, 0x70};
inline constexpr engine::ColourSet kBwSet{0x0F, 0x07, 0x07, 0x70};
inline constexpr engine::ColourSet kColourSet{0x0E, 0x07, 0x03, 0x1E};

class EditorInstance {
 public:
  // The record that travels into and out of the engine on every call.
  EngineParams params{};

  // Set-up: workspace of `size` bytes, window (x1,y1)-(x2,y2) one-based and
  // inclusive, the snow flag, initial ModeFlags, the default extension, the
  // caller's ExitKeyTable (first byte 0: empty) and the keyboard notification
  // procedure (or null). 0 on success, 1 when the memory cannot be had.
  uint16_t Init(uint16_t size, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2, bool snow,
                uint16_t flags, std::string_view extension, const uint8_t* exitKeys,
                KeyboardHook hook);
  // 0 loaded; 1 no such file (the text starts empty); 2 or more: the file is
  // larger than the text area (2) or exists but cannot be read (3).
  uint16_t Load(std::string_view name);
  void Reset();
  // Queues the keys (at most 255) and runs the engine; -1 after Quit, else the
  // index of the exit key that ended the run.
  int16_t Run(std::string_view keys);
  bool IsModified() const;
  // 0 saved; 1 cannot create; 2 short or failed write; 3 close failed.
  uint16_t Save(bool makeBackup);

  engine::Workspace& workspace();

 private:
  struct Blocks;
  // The raw block obtained for the workspace and the small companion blocks.
  std::shared_ptr<Blocks> blocks_;
};

// The full name: the current directory, "/" and the name as typed (a name
// starting with "/" is taken as it is); the default extension is added to a
// base name without a dot. Case is kept.
std::string NormaliseName(std::string_view name);
// The name with its extension replaced by BAK, or ".BAK" appended.
std::string BackupName(std::string_view name);

// Carries the caller's record into the workspace, rebased, runs the entry and
// carries it back.
uint16_t CallEngine(EditorInstance& instance, engine::EngineEntry entry);

}  // namespace kavrin::instance
