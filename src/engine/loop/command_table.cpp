#include "engine/loop/command_table.h"

#include "engine/base/installation_area.h"
#include "engine/commands/block_files.h"
#include "engine/commands/block_marks.h"
#include "engine/commands/block_ops.h"
#include "engine/commands/cursor_commands.h"
#include "engine/commands/edit_commands.h"
#include "engine/commands/error_list.h"
#include "engine/commands/find_replace.h"
#include "engine/loop/entries.h"

namespace kavrin::engine {

namespace {

struct CommandEntry {
  const char* name;
  Handler routine;
};

// The command table: name and routine by command number. The routine of a
// command is found through the handler identity in the installation area;
// identity n is the routine listed here for command n.
constexpr CommandEntry kCommands[kCommandCount] = {
    {"NewLine", NewLine},
    {"CharLeft", CharLeft},
    {"CharRight", CharRight},
    {"WordLeft", WordLeft},
    {"WordRight", WordRight},
    {"LineUp", LineUp},
    {"LineDown", LineDown},
    {"ScrollUp", ScrollUp},
    {"ScrollDown", ScrollDown},
    {"PageUp", PageUp},
    {"PageDown", PageDown},
    {"LineStart", LineStart},
    {"LineEnd", LineEnd},
    {"WindowTop", WindowTop},
    {"WindowBottom", WindowBottom},
    {"FileStart", FileStart},
    {"FileEnd", FileEnd},
    {"Unassigned", DoNothing},
    {"Unassigned", DoNothing},
    {"PrevError", PrevError},
    {"NextError", NextError},
    {"GotoBlockBegin", GotoBlockBegin},
    {"GotoBlockEnd", GotoBlockEnd},
    {"GotoPrevPos", GotoPrevPos},
    {"GotoMarker0", GotoMarker0},
    {"GotoMarker1", GotoMarker1},
    {"GotoMarker2", GotoMarker2},
    {"GotoMarker3", GotoMarker3},
    {"ToggleInsert", ToggleInsert},
    {"InsertLine", InsertLine},
    {"DeleteLine", DeleteLine},
    {"DeleteToLineEnd", DeleteToLineEnd},
    {"DeleteWord", DeleteWord},
    {"DeleteChar", DeleteChar},
    {"DeleteCharLeft", DeleteCharLeft},
    {"BlockBegin", BlockBegin},
    {"BlockEnd", BlockEnd},
    {"MarkWord", MarkWord},
    {"HideBlock", HideBlock},
    {"SetMarker0", SetMarker0},
    {"SetMarker1", SetMarker1},
    {"SetMarker2", SetMarker2},
    {"SetMarker3", SetMarker3},
    {"CopyBlock", CopyBlock},
    {"MoveBlock", MoveBlock},
    {"DeleteBlock", DeleteBlock},
    {"ReadBlock", ReadBlock},
    {"WriteBlock", WriteBlock},
    {"Unassigned", DoNothing},
    {"PrintBlock", PrintBlock},
    {"Quit", Quit},
    {"Tab", Tab},
    {"ToggleAutoIndent", ToggleAutoIndent},
    {"ToggleTabMode", ToggleTabMode},
    {"Unassigned", DoNothing},
    {"Unassigned", DoNothing},
    {"Unassigned", DoNothing},
    {"Unassigned", DoNothing},
    {"RestoreLine", RestoreLine},
    {"Find", Find},
    {"FindReplace", FindReplace},
    {"RepeatFind", RepeatFind},
    {"LiteralChar", LiteralChar},
};

}  // namespace

void DoNothing(Workspace&) {}

Handler routineFor(uint16_t handlerIdentity) {
  if (handlerIdentity >= kCommandCount) return DoNothing;
  return kCommands[handlerIdentity].routine;
}

Handler handlerOf(int command) {
  return routineFor(handlerIdentity(command));
}

const char* commandName(int command) {
  return command >= 0 && command < kCommandCount ? kCommands[command].name : "";
}

}  // namespace kavrin::engine
