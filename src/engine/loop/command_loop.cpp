#include "engine/loop/command_loop.h"

#include <cstring>

#include "engine/base/command_numbers.h"
#include "engine/commands/cursor_commands.h"
#include "engine/commands/edit_commands.h"
#include "engine/loop/command_table.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/message_line.h"
#include "engine/screen/status_row.h"
#include "engine/screen/window.h"
#include "engine/text/change_history.h"
#include "engine/text/line_buffer.h"
#include "platform/pc_console.h"

namespace kavrin::engine {

namespace {

constexpr int kHeldMessageWaitMs = 50;

// How the change history groups what comes: typed characters with the
// Backspaces and Dels among them on one line, a paste, or a command.
ActionKind actionOf(const Workspace& w, const CommandRead& r) {
  if (w.keyPasted) return ActionKind::kPaste;
  if (r.kind == CommandRead::kCharacter) return ActionKind::kTyping;
  if (r.command == kUndo || r.command == kRedo) return ActionKind::kUndoRedo;
  // A Backspace at column 0 joins two lines: a change of its own.
  if (r.command == kDeleteChar || (r.command == kDeleteCharLeft && w.cursorPtr > 0))
    return ActionKind::kTyping;
  return ActionKind::kCommand;
}

}  // namespace

void carryOut(Workspace& w, const CommandRead& r) {
  if (w.history && r.kind != CommandRead::kNothing) w.history->beforeAction(w, actionOf(w, r));
  if (r.kind == CommandRead::kCharacter) {
    enterCharacter(w, r.character);
  } else if (r.kind == CommandRead::kCommand) {
    w.prevCmdLineStart = w.cmdLineStart;
    w.prevCmdCursorPtr = w.cmdCursorPtr;
    w.cmdLineStart = w.lineStart;
    w.cmdCursorPtr = w.cursorPtr;
    handlerOf(r.command)(w);
  }
}

void commandLoop(Workspace& w) {
  for (;;) {
    try {
      // The line is loaded first: a command may have left a new line
      // unloaded, and the filler test must see that line.
      ensureLineLoaded(w);
      // A NUL in the last cursor column has no column after it to step to
      // (only a line too long to split for lack of room, shown as it stands,
      // holds one there): the cursor rests on it.
      if (w.lineBuffer[w.cursorPtr] == 0 && w.cursorPtr < kLineUsable) {
        CharRight(w);
        continue;
      }
      refreshWindow(w);
      if (w.lineFlags & lineflag::kHoldMessage) {
        w.lineFlags &= static_cast<uint8_t>(~lineflag::kHoldMessage);
        while (!keyAvailable(w)) waitForKey(w, kHeldMessageWaitMs);
      }
      if (w.echoWidth != 0) {
        placeCursor(w, 0, 0);
        if (w.screenOutput) selectAttr(w, kStatus);
        for (int i = 0; i < w.echoWidth; ++i) putChar(w, ' ');
        w.echoWidth = 0;
      }
      if (w.lineFlags & lineflag::kMessageWrapped) {
        w.lineFlags &= static_cast<uint8_t>(~lineflag::kMessageWrapped);
        markAllRows(w);
        drawCursorRow(w);
        refreshWindow(w);
      }
      updateStatus(w);
      carryOut(w, readCommand(w));
    } catch (const AbandonCommand&) {
      // Back to the top of the loop.
    }
  }
}

}  // namespace kavrin::engine
