// The benchmarks' editor: one engine driven through EditorInstance and the
// in-memory console, the way the front end sets it up, plus the sample text
// every figure is measured on.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/workspace.h"
#include "instance/editor_instance.h"
#include "support/memory_console.h"

namespace kavrin::bench {

using Clock = std::chrono::steady_clock;

// The largest text the front end's workspace holds.
inline constexpr size_t kFullText = engine::kTextLimit;
// Free bytes below which the engine warns (and holds the warning on the
// message line); texts that must grow keep at least this much room.
inline constexpr size_t kLowSpace = 500;

// A deterministic text of realistic lines: words of mixed lengths, lines of
// 0 to about 100 columns, some indented with TABs or blanks, blank lines
// between paragraphs, CR LF line ends. Exactly `bytes` long; the text starts
// with a line of exactly 50 characters.
std::string sampleText(size_t bytes = kFullText);
// The longest run of whole lines of sampleText() of at most `bytes` bytes.
std::string sampleLines(size_t bytes);
// Number of lines (CR LF ends) in a text.
int lineCount(std::string_view text);
// Offset of the first byte of line `n` (1-based) of a text.
size_t lineOffset(std::string_view text, int n);

// One engine on the in-memory console, set up as the front end does (window
// 1,1-80,24, insert mode, no exit keys). The file lives in a private
// directory; Load reads it.
class BenchEditor {
 public:
  BenchEditor();
  ~BenchEditor();
  BenchEditor(const BenchEditor&) = delete;
  BenchEditor& operator=(const BenchEditor&) = delete;

  // Writes `text` as the file (not timed by callers that time open()).
  void writeFile(std::string_view text);
  // Init, Load and Reset; throws std::runtime_error when one fails.
  void open(uint16_t modeFlags = 1);
  // Runs the engine on the console's script until it leaves (or the script
  // runs out). Gives the exit code, or -2 when the script ran out.
  int16_t run();

  engine::Workspace& ws() { return ed.workspace(); }

  platform::MemoryConsole console;
  instance::EditorInstance ed;

 private:
  std::filesystem::path dir_;
  std::filesystem::path file_;
};

}  // namespace kavrin::bench
