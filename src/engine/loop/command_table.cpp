#include "engine/loop/command_table.h"

#include <string_view>

#include "engine/base/ascii.h"
#include "engine/base/installation_area.h"
#include "engine/commands/block_files.h"
#include "engine/commands/block_marks.h"
#include "engine/commands/block_ops.h"
#include "engine/commands/cursor_commands.h"
#include "engine/commands/edit_commands.h"
#include "engine/commands/error_list.h"
#include "engine/commands/find_replace.h"
#include "engine/commands/goto_line.h"
#include "engine/commands/undo_commands.h"
#include "engine/loop/entries.h"
#include "engine/loop/help_screen.h"
#include "platform/key_names.h"

namespace kavrin::engine {

namespace {

namespace scan = platform::scan;

// Key sequences as the tables store them.
constexpr KeySequence kNone{};
constexpr KeySequence ctrl(char letter) {
  return {1, {static_cast<uint8_t>(letter & 0x1F)}};
}
// A prefix key and a second key: a letter as its control code, a digit as it is.
constexpr KeySequence ctrl(char prefix, char second) {
  uint8_t b = second >= '0' && second <= '9' ? second : second & 0x1F;
  return {2, {static_cast<uint8_t>(prefix & 0x1F), b}};
}
constexpr KeySequence key(uint8_t byte) {
  return {1, {byte}};
}
// A key without a character code: 0 and its scan code.
constexpr KeySequence ext(uint8_t scanCode) {
  return {2, {0, scanCode}};
}
constexpr uint8_t kDEL = 0x7F;
constexpr uint8_t kCtrlCaret = 0x1E;       // ^^: Ctrl-6 or Ctrl-^
constexpr uint8_t kCtrlUnderscore = 0x1F;  // ^_: Ctrl-/, Ctrl-7 or Ctrl-_

// One command: its number, name, routine and default keys in the primary
// and the secondary table.
struct CommandRow {
  Command command;
  const char* name;
  Handler routine;
  KeySequence primary;
  KeySequence secondary;
};

// The command table. Row n is command n: the key tables name a command by
// the index of its entry, and the installation area's handler identity n
// selects the routine of row n.
constexpr CommandRow kRows[] = {
    {kNewLine, "NewLine", NewLine, key(kCR), ctrl('M')},
    {kCharLeft, "CharLeft", CharLeft, ext(scan::kLeft), ctrl('S')},
    {kCharRight, "CharRight", CharRight, ext(scan::kRight), ctrl('D')},
    {kWordLeft, "WordLeft", WordLeft, ext(scan::kCtrlLeft), ctrl('A')},
    {kWordRight, "WordRight", WordRight, ext(scan::kCtrlRight), ctrl('F')},
    {kLineUp, "LineUp", LineUp, ext(scan::kUp), ctrl('E')},
    {kLineDown, "LineDown", LineDown, ext(scan::kDown), ctrl('X')},
    {kScrollUp, "ScrollUp", ScrollUp, kNone, ctrl('W')},
    {kScrollDown, "ScrollDown", ScrollDown, kNone, ctrl('Z')},
    {kPageUp, "PageUp", PageUp, ext(scan::kPgUp), ctrl('R')},
    {kPageDown, "PageDown", PageDown, ext(scan::kPgDn), ctrl('C')},
    {kLineStart, "LineStart", LineStart, ext(scan::kHome), ctrl('Q', 'S')},
    {kLineEnd, "LineEnd", LineEnd, ext(scan::kEnd), ctrl('Q', 'D')},
    {kWindowTop, "WindowTop", WindowTop, ext(scan::kCtrlHome), ctrl('Q', 'E')},
    {kWindowBottom, "WindowBottom", WindowBottom, ext(scan::kCtrlEnd), ctrl('Q', 'X')},
    {kFileStart, "FileStart", FileStart, ext(scan::kCtrlPgUp), ctrl('Q', 'R')},
    {kFileEnd, "FileEnd", FileEnd, ext(scan::kCtrlPgDn), ctrl('Q', 'C')},
    {kUndo, "Undo", Undo, ext(scan::kAltU), key(kCtrlUnderscore)},
    {kRedo, "Redo", Redo, ext(scan::kAltR), key(kCtrlCaret)},
    {kPrevError, "PrevError", PrevError, ext(scan::kAltE), kNone},
    {kNextError, "NextError", NextError, ext(scan::kAltX), kNone},
    {kGotoBlockBegin, "GotoBlockBegin", GotoBlockBegin, kNone, ctrl('Q', 'B')},
    {kGotoBlockEnd, "GotoBlockEnd", GotoBlockEnd, kNone, ctrl('Q', 'K')},
    {kGotoPrevPos, "GotoPrevPos", GotoPrevPos, kNone, ctrl('Q', 'P')},
    {kGotoMarker0, "GotoMarker0", GotoMarker0, kNone, ctrl('Q', '0')},
    {kGotoMarker1, "GotoMarker1", GotoMarker1, kNone, ctrl('Q', '1')},
    {kGotoMarker2, "GotoMarker2", GotoMarker2, kNone, ctrl('Q', '2')},
    {kGotoMarker3, "GotoMarker3", GotoMarker3, kNone, ctrl('Q', '3')},
    {kToggleInsert, "ToggleInsert", ToggleInsert, ext(scan::kIns), ctrl('V')},
    {kInsertLine, "InsertLine", InsertLine, kNone, ctrl('N')},
    {kDeleteLine, "DeleteLine", DeleteLine, kNone, ctrl('Y')},
    {kDeleteToLineEnd, "DeleteToLineEnd", DeleteToLineEnd, kNone, ctrl('Q', 'Y')},
    {kDeleteWord, "DeleteWord", DeleteWord, kNone, ctrl('T')},
    {kDeleteChar, "DeleteChar", DeleteChar, ext(scan::kDel), ctrl('G')},
    {kDeleteCharLeft, "DeleteCharLeft", DeleteCharLeft, key(kBackspace), key(kDEL)},
    {kBlockBegin, "BlockBegin", BlockBegin, ext(scan::kF7), ctrl('K', 'B')},
    {kBlockEnd, "BlockEnd", BlockEnd, ext(scan::kF8), ctrl('K', 'K')},
    {kMarkWord, "MarkWord", MarkWord, kNone, ctrl('K', 'T')},
    {kHideBlock, "HideBlock", HideBlock, kNone, ctrl('K', 'H')},
    {kSetMarker0, "SetMarker0", SetMarker0, kNone, ctrl('K', '0')},
    {kSetMarker1, "SetMarker1", SetMarker1, kNone, ctrl('K', '1')},
    {kSetMarker2, "SetMarker2", SetMarker2, kNone, ctrl('K', '2')},
    {kSetMarker3, "SetMarker3", SetMarker3, kNone, ctrl('K', '3')},
    {kCopyBlock, "CopyBlock", CopyBlock, kNone, ctrl('K', 'C')},
    {kMoveBlock, "MoveBlock", MoveBlock, kNone, ctrl('K', 'V')},
    {kDeleteBlock, "DeleteBlock", DeleteBlock, kNone, ctrl('K', 'Y')},
    {kReadBlock, "ReadBlock", ReadBlock, kNone, ctrl('K', 'R')},
    {kWriteBlock, "WriteBlock", WriteBlock, kNone, ctrl('K', 'W')},
    {kHelp, "Help", Help, ext(scan::kF1), ext(scan::kAltH)},
    {kPrintBlock, "PrintBlock", PrintBlock, kNone, ctrl('K', 'P')},
    {kQuit, "Quit", Quit, kNone, ctrl('K', 'D')},
    {kTab, "Tab", Tab, kNone, ctrl('I')},
    {kToggleAutoIndent, "ToggleAutoIndent", ToggleAutoIndent, kNone, ctrl('Q', 'I')},
    {kToggleTabMode, "ToggleTabMode", ToggleTabMode, kNone, ctrl('O', 'T')},
    {kGotoLine, "GotoLine", GotoLine, kNone, ctrl('Q', 'G')},
    {kUnassigned55, "Unassigned", DoNothing, kNone, kNone},
    {kUnassigned56, "Unassigned", DoNothing, kNone, kNone},
    {kUnassigned57, "Unassigned", DoNothing, kNone, kNone},
    {kRestoreLine, "RestoreLine", RestoreLine, kNone, ctrl('Q', 'L')},
    {kFind, "Find", Find, kNone, ctrl('Q', 'F')},
    {kFindReplace, "FindReplace", FindReplace, kNone, ctrl('Q', 'A')},
    {kRepeatFind, "RepeatFind", RepeatFind, kNone, ctrl('L')},
    {kLiteralChar, "LiteralChar", LiteralChar, kNone, ctrl('P')},
};
static_assert(std::size(kRows) == kCommandCount && kCommandCount == kKeyTableEntries);

consteval bool rowsInCommandOrder() {
  for (int n = 0; n < kCommandCount; ++n)
    if (kRows[n].command != n) return false;
  return true;
}
static_assert(rowsInCommandOrder(), "row n of the command table must be command n");

// The rows of the commands that do nothing (told by name: comparing the
// routines is no constant expression in every build).
constexpr bool unassigned(const CommandRow& row) {
  return std::string_view(row.name) == "Unassigned";
}

// The unassigned commands share one routine, stored as the identity of the
// first of them.
constexpr uint16_t kNothingIdentity = kUnassigned55;

consteval AreaBytes defaultArea() {
  KeyTables t;
  std::array<uint16_t, kKeyTableEntries> handlers{};
  for (int n = 0; n < kCommandCount; ++n) {
    t.primary[n] = kRows[n].primary;
    t.secondary[n] = kRows[n].secondary;
    handlers[n] = unassigned(kRows[n]) ? kNothingIdentity : static_cast<uint16_t>(n);
  }
  // Word delimiters: < > , [ ] . * + - / $ : = ( ) { } ^ # \ ' ; then TAB,
  // blank and NUL; the blank also begins the blank-only set.
  constexpr uint8_t delimiters[] = {'<', '>',  ',',  '[', ']',  '.', '*', '+', '-',
                                    '/', '$',  ':',  '=', '(',  ')', '{', '}', '^',
                                    '#', '\\', '\'', ';', kTAB, ' ', 0};
  static_assert(delimiters[kBlankOnlyDelimiterIndex] == ' ');
  t.delimiterCount = sizeof delimiters;
  for (size_t i = 0; i < sizeof delimiters; ++i) t.delimiters[i] = delimiters[i];
  return buildInstallationArea(t, handlers);
}

}  // namespace

// Built straight into the program's initialised data, marker first, and
// kept even though only a pointer to it is used, so that an installation
// tool finds it in the program file and rewrites it in place.
__attribute__((used)) constinit AreaBytes installationArea = defaultArea();

void DoNothing(Workspace&) {}

Handler routineFor(uint16_t handlerIdentity) {
  if (handlerIdentity >= kCommandCount) return DoNothing;
  return kRows[handlerIdentity].routine;
}

Handler handlerOf(int command) {
  return routineFor(handlerIdentity(installationArea.data(), command));
}

const char* commandName(int command) {
  return command >= 0 && command < kCommandCount ? kRows[command].name : "";
}

bool isUnassigned(int command) {
  return unassigned(kRows[command]);
}

KeySequence defaultPrimaryKey(int command) {
  return kRows[command].primary;
}

KeySequence defaultSecondaryKey(int command) {
  return kRows[command].secondary;
}

}  // namespace kavrin::engine
