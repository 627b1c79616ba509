// The 63 commands. The command number is a command's identity: key tables
// name commands by their entry index and prompts interpret some by number.
#pragma once

#include <cstdint>

#include "engine/base/installation_area.h"
#include "engine/base/workspace.h"

namespace kavrin::engine {

enum Command : uint8_t {
  kNewLine = 0,
  kCharLeft,
  kCharRight,
  kWordLeft,
  kWordRight,
  kLineUp,
  kLineDown,
  kScrollUp,
  kScrollDown,
  kPageUp,
  kPageDown,
  kLineStart,
  kLineEnd,
  kWindowTop,
  kWindowBottom,
  kFileStart,
  kFileEnd,
  kUnassigned17,
  kUnassigned18,
  kPrevError,
  kNextError,
  kGotoBlockBegin,
  kGotoBlockEnd,
  kGotoPrevPos,
  kGotoMarker0,
  kGotoMarker1,
  kGotoMarker2,
  kGotoMarker3,
  kToggleInsert,
  kInsertLine,
  kDeleteLine,
  kDeleteToLineEnd,
  kDeleteWord,
  kDeleteChar,
  kDeleteCharLeft,
  kBlockBegin,
  kBlockEnd,
  kMarkWord,
  kHideBlock,
  kSetMarker0,
  kSetMarker1,
  kSetMarker2,
  kSetMarker3,
  kCopyBlock,
  kMoveBlock,
  kDeleteBlock,
  kReadBlock,
  kWriteBlock,
  kUnassigned48,
  kPrintBlock,
  kQuit,
  kTab,
  kToggleAutoIndent,
  kToggleTabMode,
  kUnassigned54,
  kUnassigned55,
  kUnassigned56,
  kUnassigned57,
  kRestoreLine,
  kFind,
  kFindReplace,
  kRepeatFind,
  kLiteralChar,
};
inline constexpr int kCommandCount = 63;

using Handler = void (*)(Workspace&);

// The routine for a handler identity (as stored in the installation area);
// unknown identities give the routine that does nothing.
Handler routineFor(uint16_t handlerIdentity);
// The handler of command n through the installation area's handler table.
Handler handlerOf(int command);
// The command's name, as the command table lists it ("" out of range).
const char* commandName(int command);
// True for the commands that do nothing and have no key by default.
bool isUnassigned(int command);
// The default keys of command n, as the command table lists them.
KeySequence defaultPrimaryKey(int command);
KeySequence defaultSecondaryKey(int command);

// The routine of the unassigned commands.
void DoNothing(Workspace& w);

}  // namespace kavrin::engine
