// A test fixture that drives one engine through EditorInstance and the
// in-memory console: a start text, keys in key notation, and the text, the
// screen or the saved bytes to compare.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/workspace.h"
#include "instance/editor_instance.h"
#include "support/memory_console.h"
#include "support/text_pos_print.h"

namespace kavrin::testing {

class EditorFixture {
 public:
  EditorFixture();
  ~EditorFixture();
  EditorFixture(const EditorFixture&) = delete;
  EditorFixture& operator=(const EditorFixture&) = delete;

  // Init (front end's arguments unless changed before), then Load of a file
  // holding `text` (no file at all when `text` is null), then Reset.
  void load(std::string_view text, uint16_t modeFlags = 1);
  void loadNoFile(uint16_t modeFlags = 1);
  // Init alone, with the arguments above.
  void init(uint16_t modeFlags = 1);
  // Types the keys and runs the engine until it leaves; ^K^D is appended
  // unless `quit` is false. Gives the exit code.
  int16_t run(std::string_view keys, bool quit = true);

  // The text as the engine handed it back (without the end-of-file mark).
  std::string text();
  // Row `row` (0-based screen row) of the PC screen as CP437 bytes.
  std::string row(int row) const;
  // Rows first..last joined with '\n', trailing blanks of each row dropped.
  std::string rows(int first, int last) const;
  const platform::Cell& cell(int col, int row) const;
  // Rows first..last as a literal grid: trailing blanks dropped, the cursor
  // marked (see screenRows).
  std::string grid(int first, int last) const;
  // The attribute letters of the first `cols` cells of rows first..last, by
  // the active colour set: . normal, S status, B block, M message, ? other.
  std::string attrs(int first, int last, int cols);
  // The cursor's screen position.
  int cursorCol() const { return console.screen().cursorCol(); }
  int cursorRow() const { return console.screen().cursorRow(); }

  engine::Workspace& ws() { return ed.workspace(); }
  engine::EngineParams& params() { return ed.params; }
  // The cursor as a text offset, computed from the workspace during or after
  // a run (the line's start plus the non-filler bytes before the cursor).
  int cursorOffset();

  std::filesystem::path dir() const { return dir_; }
  std::filesystem::path file() const { return dir_ / "text.txt"; }
  // The bytes of a file, for saved-file checks.
  static std::string readFile(const std::filesystem::path& p);
  static void writeFile(const std::filesystem::path& p, std::string_view bytes);

  platform::MemoryConsole console;
  instance::EditorInstance ed;
  // The console Init hands to the engine: the fixture's own unless changed
  // before load().
  platform::PcConsole* engineConsole = &console;
  // Init arguments, changeable before load().
  uint16_t workspaceSize = engine::kWorkspaceSize;
  uint8_t winX1 = 1, winY1 = 1, winX2 = 80, winY2 = 24;
  std::string extension;
  const uint8_t* exitKeys = kNoExitKeys;
  engine::KeyboardHook hook = nullptr;

  static const uint8_t kNoExitKeys[1];

 private:
  std::filesystem::path dir_;
  std::filesystem::path oldCwd_;
};

// A text with every line feed preceded by CR: "a\nb" gives "a\r\nb".
std::string crlf(std::string_view lines);

}  // namespace kavrin::testing
