// An example host: a caller that drives one engine through EditorInstance
// with the whole caller interface in use. It hands in its own exit keys, a
// list of error places with a text source, and a keyboard hook; it starts
// the run at the first error, lets the user step through the errors and edit,
// and learns from the exit code which of its keys ended the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/workspace.h"
#include "instance/editor_instance.h"
#include "support/memory_console.h"
#include "support/temp_dir.h"

namespace kavrin::engine {
namespace {

// The host's exit keys: F10 (exit code 0) and ^K^X (exit code 1).
const uint8_t kHostExitKeys[] = {2, 0x00, 0x44, 2, 0x0B, 0x18, 0};

// The host's error list, as its compiler step left it: 6-byte records of
// flag 1, the offset and the error number (little-endian), a reserved byte,
// ended by a record whose flag is not 1.
struct HostError {
  uint16_t offset;
  uint16_t number;
};
std::vector<uint8_t> hostErrorList(std::initializer_list<HostError> errors) {
  std::vector<uint8_t> list;
  for (const HostError& e : errors)
    list.insert(list.end(),
                {1, static_cast<uint8_t>(e.offset), static_cast<uint8_t>(e.offset >> 8),
                 static_cast<uint8_t>(e.number), static_cast<uint8_t>(e.number >> 8), 0});
  list.insert(list.end(), {0, 0, 0, 0, 0, 0});
  return list;
}
uint16_t errorOffset(const std::vector<uint8_t>& list, int i) {
  return static_cast<uint16_t>(list[6 * i + 1] | (list[6 * i + 2] << 8));
}

const char* hostErrorText(uint16_t number) {
  switch (number) {
    case 3:
      return "Unknown identifier";
    case 8:
      return "Missing semicolon";
    default:
      return "Unexpected error";
  }
}

struct HookCall {
  uint16_t changed;
  uint16_t lockBits;
};
std::vector<HookCall> hookCalls;
void hostKeyboardHook(uint16_t changed, uint16_t lockBits) {
  hookCalls.push_back({changed, lockBits});
}

TEST(ExampleHost, ExitKeysErrorStepsAndTheKeyboardHookThroughEditorInstance) {
  platform::MemoryConsole console;
  console.setLockKeys(platform::kNumLock);
  testing::TempDir dir;
  const std::string source = "begin\r\n  x := y\r\n  z := 1\r\nend\r\n";
  dir.write("prog.src", source);
  hookCalls.clear();

  instance::EditorInstance ed;
  ASSERT_EQ(ed.Init(console, kWorkspaceSize, 1, 1, 80, 24, mode::kInsert | mode::kFirstErrorAtStart,
                    "", kHostExitKeys, hostKeyboardHook),
            0);
  ASSERT_EQ(ed.Load(dir / "prog.src"), 0);
  ed.Reset();
  // "y" in line 2 (offset 14) and the end of line 3 (offset 25).
  std::vector<uint8_t> errors = hostErrorList({{14, 3}, {25, 8}});
  ed.params.errorList = errors.data();
  ed.params.errorTextSource = hostErrorText;

  // The run starts on the first error with its message held.
  std::vector<std::string> messages;
  std::vector<int> cursors;
  auto look = [&] {
    console.then([&] {
      messages.push_back(console.screen().rowText(0).substr(0, 40));
      const Workspace& w = ed.workspace();
      cursors.push_back(w.lineStart - w.textStart() + w.cursorPtr);
    });
  };
  look();
  console.type("<Alt-X>");  // on to the second error
  look();
  console.type(";<F2>");    // the missing semicolon, typed at the error's place
  console.type("<Alt-E>");  // back: the second error, now on the semicolon
  look();
  console.type("<Alt-E>");  // and the first
  look();
  console.type("<F10>");
  EXPECT_EQ(ed.Run(""), 0) << "F10 is the host's exit key 0";

  EXPECT_EQ(messages.at(0).substr(0, 29), "Error 3: Unknown identifier  ");
  EXPECT_EQ(cursors.at(0), 14);
  EXPECT_EQ(messages.at(1).substr(0, 28), "Error 8: Missing semicolon  ");
  EXPECT_EQ(cursors.at(1), 25);
  EXPECT_EQ(cursors.at(2), 25);
  EXPECT_EQ(cursors.at(3), 14);
  ASSERT_FALSE(hookCalls.empty());
  EXPECT_EQ(hookCalls.front().changed, 1) << "the first poll reports a change";
  EXPECT_EQ(hookCalls.front().lockBits, platform::kNumLock);
  ASSERT_GT(hookCalls.size(), 1u) << "every poll calls the hook";
  EXPECT_NE(hookCalls[1].changed, 1) << "no change since the first poll";

  // The places follow the edit: the semicolon was typed exactly at the
  // second place, which therefore stays and now designates the semicolon.
  EXPECT_EQ(errorOffset(errors, 0), 14);
  EXPECT_EQ(errorOffset(errors, 1), 25);
  EXPECT_TRUE(ed.IsModified());

  // Another run, without the start at the first error, ended by ^K^X; then
  // one ended by the engine's own Quit.
  ed.params.modeFlags &= static_cast<uint16_t>(~mode::kFirstErrorAtStart);
  console.type("^K^X");
  EXPECT_EQ(ed.Run(""), 1);
  console.type("^K^D");
  EXPECT_EQ(ed.Run(""), -1);

  ASSERT_EQ(ed.Save(false), 0);
  EXPECT_EQ(dir.read("prog.src"), "begin\r\n  x := y\r\n  z := 1;\r\nend\r\n");
}

}  // namespace
}  // namespace kavrin::engine
