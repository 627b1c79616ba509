// The caller's handle on one engine: set-up, loading and saving the file, and
// the engine entries through the call gate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/workspace.h"
#include "engine/loop/entries.h"
#include "engine/text/change_history.h"
#include "engine/text/rescue.h"
#include "platform/char_map.h"
#include "platform/file_form.h"
#include "platform/file_identity.h"
#include "platform/file_replace.h"
#include "platform/pc_console.h"

namespace kavrin::instance {

using engine::EngineParams;
using engine::KeyboardHook;
// How the edited file is held on disk; see platform/file_form.h.
using platform::Characters;
using platform::FileForm;
using platform::LineEnds;

// The colour sets of the three kinds of screen. A black-and-white screen
// draws as a monochrome one: its set is the monochrome set, kept in its own
// slot because the screen parameters hold three.
inline constexpr engine::ColourSet kMonoSet{0x0F, 0x07, 0x07, 0x70};
inline constexpr engine::ColourSet kBwSet = kMonoSet;
inline constexpr engine::ColourSet kColourSet{0x0E, 0x07, 0x03, 0x1E};

// Bytes of the file-name buffer, the NUL included: room for a Linux path of
// PATH_MAX characters rather than the 71 a DOS path needed.
inline constexpr size_t kFileNameSize = 4096;
// Bytes of the pending-key queue and of the empty error list Init provides.
inline constexpr size_t kPendingKeysSize = 256;
inline constexpr size_t kErrorListSize = 8;
// Longest default extension kept (the 8-byte block holds it and its NUL).
inline constexpr size_t kDefaultExtMax = 7;
// Spare bytes kept after the workspace: the run start appends a line feed one
// byte past a text that fills the text area.
inline constexpr size_t kWorkspaceSpare = 2;

// Results of Init.
enum InitResult : uint16_t {
  kInitialised = 0,
  kNoWorkspace = 1,  // the size leaves no text area, or the workspace cannot be had
};
// Results of Load.
enum LoadResult : uint16_t {
  kLoaded = 0,
  kNewFile = 1,     // no such file: the text starts empty
  kTooLarge = 2,    // the file is larger than the text area
  kUnreadable = 3,  // the file exists but cannot be read, or its name is too long
};
// Results of Save.
enum SaveResult : uint16_t {
  kSaved = 0,
  kCannotCreate = 1,  // no new file could be made under (or beside) the name
  kWriteFailed = 2,   // the write was short or failed (a full disk, say)
  kFinishFailed = 3,  // flushing, closing or putting the file in place failed
};

// What Save did beside its result: whether a .BAK with the previous bytes
// exists (and why not), and after a failure where the previous bytes are.
using SaveReport = platform::ReplaceReport;

class EditorInstance {
 public:
  // The record that travels into and out of the engine on every call.
  EngineParams params{};
  // The form of the edited file: set by Load from the file's bytes (the
  // platform's LF and UTF-8 for a new file), used by Save and by the block
  // file commands. A caller may change it between Load and Save, for example
  // with form.forceCrLf() or form.forceLf().
  FileForm form{};
  // What the help screen shows beside the key tables: the program, the
  // caller's own keys. Its texts must outlive the runs.
  engine::HelpPage help{};
  // Set before Load: the file is taken in the editor's own form whatever
  // its bytes (the --pc option): bytes as PC characters, CR LF, and the
  // end-of-file byte on save.
  bool takeAsItStands = false;

  // Set-up: the console the engine draws on and reads keys from (it must
  // outlive the instance's runs), workspace of `size` bytes, window
  // (x1,y1)-(x2,y2) one-based and inclusive, initial
  // ModeFlags, the default extension (at most 7 characters are kept), the
  // caller's ExitKeyTable (first byte 0: empty) and the keyboard notification
  // procedure of this instance (or null). 0 on success, 1 when the memory
  // cannot be had or `size` cannot hold the engine's state.
  InitResult Init(platform::PcConsole& console, uint16_t size, uint8_t x1, uint8_t y1, uint8_t x2,
                  uint8_t y2, uint16_t flags, std::string_view extension, const uint8_t* exitKeys,
                  KeyboardHook hook);
  // Normalises the name into fileName and reads the file into the text area.
  // A LoadResult: 0 loaded; 1 no such file (the text starts empty); 2 the file
  // is larger than the text area; 3 it exists but cannot be read.
  // The file's bytes are translated into the text as its form says; the size
  // limit applies to the text as translated. Only regular files are read.
  LoadResult Load(std::string_view name);
  // Why the last Load failed, as text to follow the file name on the same
  // line, for example " (65,000 bytes as edited; the limit is 64,380)"; ""
  // after a successful Load.
  const std::string& LoadProblem() const { return loadProblem_; }
  // A text for the message row when the next run starts, shown until the
  // first key; the status row then comes back. Replaces a text set before.
  void SetStartMessage(std::string_view text);
  // The offset in the text of a place in the file as it is on disk: `line`
  // and `byteColumn` count from 1, the column in the file's bytes (a UTF-8
  // character of two bytes counts two, an LF line end one). A place beyond
  // the text gives the text's end, a column beyond its line the line's end.
  uint16_t OffsetOfFilePlace(uint32_t line, uint32_t byteColumn) const;
  void Reset();
  // Queues the keys (at most 255) and runs the engine; -1 after Quit, else the
  // index of the exit key that ended the run.
  int16_t Run(std::string_view keys);
  // Gives the edit window the rectangle (x1,y1)-(x2,y2), one-based and
  // inclusive as for Init. Called during a run (from the console's resize
  // handler, between two keys) the window changes at once: the cursor keeps
  // its line and column, the view follows it and the window is drawn again.
  // Between runs the next run starts in it. The screen must already have the
  // size that holds the rectangle.
  void Resize(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
  // True while Run is in progress.
  bool Running() const;
  bool IsModified() const;
  // The over-long lines (wider than 248 columns) that the editor split in
  // two on reaching them since the last Reset; a save writes them so.
  uint16_t SplitLineCount();
  // Writes the text in the form `form` under fileName (with the end-of-file
  // byte where form.endMark says), keeping the old file as the .BAK copy
  // when asked. A SaveResult; on failure the old file's bytes are intact
  // (under the name, or in the copy `report` names) and modified stays set.
  // The file keeps its owner, group, mode, ACLs, extended attributes and
  // hard links.
  SaveResult Save(bool makeBackup, SaveReport* report = nullptr);
  // True when the file Save would write now would not load again as the
  // whole text: the text holds an end-of-file mark where Load cuts.
  bool EndsEarlyWhenLoaded() const;
  // True when the file under fileName is no longer the one Load read (or
  // Save last wrote): another file, or written since, or made or removed
  // (a name missing at load that now names a file, a link planted there
  // included), or when the name cannot be looked at and nobody can tell.
  bool ChangedOnDisk() const;
  // The bytes Save would write now, the edits of the line being edited
  // included, or nothing when the text has no unsaved changes. Also right
  // after a run was left by an exception from any depth (a signal, a lost
  // terminal). Changes nothing.
  std::optional<std::string> UnsavedText();
  // The unsaved text as it lies in memory at this moment, also in the middle
  // of a run, found without allocating: for a rescue from a crash signal
  // handler. In the engine's form (CR LF lines, the PC character set), not
  // the file's; pieces.endMark tells whether the file's form asks for the
  // end-of-file mark behind it. The line being edited is laid out in
  // `line` (engine::RescuePieces::kLineRoom bytes). False when the text has
  // no unsaved changes. Reads memory only.
  bool UnsavedTextInPlace(engine::RescuePieces& pieces, uint8_t* line);

  // The text's character map (platform/char_map.h): set by Load, grown by
  // the run as characters outside the PC set are typed or read in, used by
  // Save. Valid after Init.
  platform::CharMap& charMap();
  const platform::CharMap& charMap() const;
  // The character a text byte stands for.
  char32_t CharacterOf(uint8_t byte) const { return charMap().charOf(byte); }
  // The text byte that stands for a character, or -1 when none does.
  int ByteOf(char32_t ch) const { return charMap().byteOf(ch); }

  engine::Workspace& workspace();
  // The history of changes to the text (Undo and Redo); none before Init.
  // Load and Reset clear it, a successful Save marks its state as saved.
  engine::ChangeHistory* history();
  // The first text byte, as the caller reaches it between calls.
  uint8_t* text() { return params.textBase + params.textStart.value(); }
  // The default extension given to Init ("" before Init).
  std::string_view defaultExtension() const;

 private:
  struct Blocks;
  // What the engine calls as the keyboard hook: passes the report on to the
  // procedure of the instance that is its caller context.
  static void keyboardTrampoline(void* callerContext, uint16_t changed, uint16_t lockBits);
  // The raw block obtained for the workspace and the small companion blocks.
  std::shared_ptr<Blocks> blocks_;
  std::string loadProblem_;
  std::string startMessage_;
  // The file as Load found it or Save left it; nothing for a new file.
  std::optional<platform::FileIdentity> onDisk_;
};

// The bytes Save writes for the text `held` in form `form`: translated
// back through `map`, with the end-of-file byte when the form has one.
std::string diskBytes(std::string_view held, const FileForm& form, const platform::CharMap& map);

}  // namespace kavrin::instance
