#include "engine/loop/entries.h"

#include <algorithm>
#include <cstring>

#include "engine/base/installation_area.h"
#include "engine/commands/error_list.h"
#include "engine/loop/command_loop.h"
#include "engine/loop/command_table.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/message_line.h"
#include "engine/screen/run_end.h"
#include "engine/screen/status_row.h"
#include "engine/screen/window.h"
#include "engine/text/change_history.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"

namespace kavrin::engine {

namespace {

template <int N>
void initPrompt(PromptString<N>& s) {
  std::memset(&s, 0, sizeof s);
  // Set after the memset, which would otherwise wipe the capacity.
  s.capacity = N;
}

// The caller's notice for this run, held on the message row until the first
// key like any message that needs no answer.
void showStartMessage(Workspace& w) {
  const char* text = w.startMessage;
  // Cleared before the message is shown, so a later run does not repeat it.
  w.startMessage = nullptr;
  if (!text) return;
  holdMessage(w, {text});
}

}  // namespace

void engineInit(Workspace& w) {
  w.params.setupParams->installArea = installationArea.data();
  w.setup = *w.params.setupParams;
  w.screen = *w.setup.screenParams;
  w.params.textStart = TextPos(kTextAreaStart);
  w.params.textBase = w.bytes();
  // The line feed that a run appends lies one past the text end; keep it and
  // the positions after it below 65,536, so that no position ever wraps.
  w.params.spaceEnd = TextPos(std::min(w.params.workspaceSize - 1, 0xFFFD));

  videoSetup(w);

  w.searchRangeEnd = w.searchRangeStart = TextPos();
  w.tabOrigin = 0;
  w.topLine = w.shownLineStart = TextPos();
  w.drawLimit = 0;
  w.searchPos = TextPos();
  w.searchCount = 0;
  w.scrollCol = w.lineMarkFlags = 0;
  w.cursorRow = w.cursorCol = 0;
  w.drawingLineBuffer = w.lineStepMove = w.statusValid = false;
  w.searchFlags = 0;
  w.echoWidth = w.shownColumn = w.lineFlags = 0;
  w.lineTextLen = 1;
  w.redrawFrom = 1;
  w.screenOutput = true;
  w.redrawCursorRow = true;
  w.lineBlockBegin = w.lineBlockEnd = kMarkBeforeLine;
  w.lineStart = w.cmdLineStart = w.prevCmdLineStart = TextPos(kTextAreaStart);
  w.cursorPtr = w.cmdCursorPtr = w.prevCmdCursorPtr = 0;
  std::memset(w.keySeq, 0, sizeof w.keySeq);
  initPrompt(w.findString);
  initPrompt(w.replaceString);
  initPrompt(w.optionString);
  initPrompt(w.blockFileName);
  initPrompt(w.lineAnswer);
  w.delimiterSet = delimiterTable(w.setup.installArea);
  std::memset(w.lineBuffer, ' ', sizeof w.lineBuffer);
  std::memset(w.lineTextNuls, 0, sizeof w.lineTextNuls);
  w.splitLineCount = 0;
  w.lineBufferGuard[0] = kCR;
  w.lineBufferGuard[1] = kLF;
  for (TextPos& m : w.placeMarkers) m = TextPos();
  w.fileForm = platform::FileForm{};
  w.startMessage = nullptr;
  w.charMap = nullptr;
  w.pasteLeftOut = 0;
  w.mapFullSaid = false;
  w.helpPage = nullptr;
  w.ownScreen = nullptr;
  chooseScreenGeometry(w);
}

void engineReset(Workspace& w) {
  w.params.modified = 0;
  TextPos start = w.textStart();
  w.blockBegin() = w.blockEnd() = start;
  for (TextPos& m : w.placeMarkers) m = start;
  w.lineStart = w.cmdLineStart = w.prevCmdLineStart = start;
  w.topLine = start;
  w.lineFlags = 0;
  if (w.history) w.history->clear();
  w.splitLineCount = 0;
  w.errorShownAtStart = false;
}

int16_t engineRun(Workspace& w) {
  try {
    uint16_t offset = w.params.cursorOffset;
    w.at(w.textEnd()) = kCR;
    w.at(w.textEnd() + 1) = kLF;
    ++w.textEnd();
    w.delimiterSet = delimiterTable(w.setup.installArea);
    if (!(w.modeFlags() & mode::kResume)) {
      try {
        w.statusValid = false;
        w.redrawFrom = 1;
        installEditWindow(w);
        gotoTextPos(w, w.textStart() + offset);
        showStartMessage(w);
        w.errorShownAtStart = false;
        if (w.modeFlags() & mode::kFirstErrorAtStart) NextError(w);
      } catch (const AbandonCommand&) {
        // The first error's message was confirmed: start editing.
      }
    }
    commandLoop(w);
  } catch (const LeaveRun& left) {
    return left.exitCode;
  }
}

void engineResize(Workspace& w) {
  // Drawn also when the run waits inside a prompt, which reads its keys
  // with screen output off; everything is put back as it was after.
  const bool output = w.screenOutput;
  w.screenOutput = true;
  int col, row;
  getCursor(w, col, row);
  const AttrIndex attr = static_cast<AttrIndex>(w.currentAttrIndex);
  const bool messageShown = !w.statusValid;

  takeWindowGeometry(w);
  w.savedOutWindow[1] = static_cast<uint16_t>((w.rowStride / 2 - 1) | (w.outBottom << 8));
  markAllRows(w);
  w.redrawCursorRow = true;
  // From the line's first column, as a move to the cursor's column scrolls.
  w.scrollCol = 0;
  trackColumn(w, w.cursorPtr);
  trackLine(w);
  if (w.lineFlags & lineflag::kLoaded)
    drawCursorRow(w);
  else
    drawWindowRow(w, w.cursorRow);
  refreshWindowAll(w);
  if (messageShown) {
    setCursor(w, std::min(col - w.outLeft, static_cast<int>(w.winCols)),
              std::min(row - w.outTop, static_cast<int>(w.winRows)));
  } else {
    w.statusValid = false;
    w.echoWidth = 0;
    placeTextCursor(w);
    updateStatus(w);
  }
  // The text is ready for when the screen over it goes.
  if (w.ownScreen) w.ownScreen->redraw();
  selectAttr(w, attr);
  w.screenOutput = output;
}

void Quit(Workspace& w) {
  leave(w, -1);
}

uint16_t runEntry(Workspace& w, EngineEntry entry) {
  switch (entry) {
    case EngineEntry::Init:
      engineInit(w);
      return 0;
    case EngineEntry::Reset:
      engineReset(w);
      return 0;
    case EngineEntry::Run:
      // The signed code is passed on as its 16-bit pattern, so Quit's -1 comes out as 65535.
      return static_cast<uint16_t>(engineRun(w));
  }
  return 0;
}

}  // namespace kavrin::engine
