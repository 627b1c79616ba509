// The engine's one memory block. The state record lies at its start and the
// text area right behind it, at position kTextAreaStart. Every text position
// is a 16-bit offset from the start of this block, a TextPos, whose
// arithmetic wraps modulo 2^16 as everywhere in the engine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/base/ascii.h"
#include "engine/base/exceptions.h"
#include "engine/base/help_page.h"
#include "engine/base/text_pos.h"
#include "platform/char_map.h"
#include "platform/file_form.h"

namespace kavrin::platform {
class PcConsole;
}

namespace kavrin::engine {

// A column of the LineBuffer, 0 to 249 (one byte per screen column).
using LineCol = int;
// An in-line copy of a block mark: a LineBuffer column, or one of the two
// sentinels for a mark that lies before or after the current line.
using LineMark = int16_t;
inline constexpr LineMark kMarkBeforeLine = -1;
inline constexpr LineMark kMarkAfterLine = 0x7FFF;

// Row and column of the edit window, counted from its top-left corner.
using WinRow = uint8_t;
using WinCol = uint8_t;

inline constexpr uint16_t kTextAreaStart = 1123;
// The workspace every kavrin program gives the engine, and the most text it
// then holds: everything from the text area's start to the last byte but one.
inline constexpr uint16_t kWorkspaceSize = 65504;
inline constexpr uint16_t kTextLimit = kWorkspaceSize - 1 - kTextAreaStart;
static_assert(kTextLimit == 64380);
inline constexpr int kLineBufferSize = 250;
inline constexpr int kLineUsable = 248;
// The widest edit window: every column a line can hold, and the blank column
// that a window keeps at its right edge.
inline constexpr int kMaxWindowCols = kLineUsable + 1;

// ModeFlags bits (the low byte of modeFlags).
namespace mode {
inline constexpr uint16_t kInsert = 0x01;
inline constexpr uint16_t kAutoIndent = 0x02;
inline constexpr uint16_t kTabMode = 0x08;
inline constexpr uint16_t kBlockShown = 0x10;
inline constexpr uint16_t kResume = 0x20;
inline constexpr uint16_t kFirstErrorAtStart = 0x40;
}  // namespace mode

// lineMarkFlags bits: which block marks lie in the current line (and are
// held as LineBuffer columns in lineBlockBegin and lineBlockEnd).
namespace linemark {
inline constexpr uint8_t kBeginInLine = 0x01;
inline constexpr uint8_t kEndInLine = 0x02;
}  // namespace linemark

// lineFlags bits.
namespace lineflag {
inline constexpr uint8_t kHoldMessage = 0x01;
inline constexpr uint8_t kLoaded = 0x02;
// The LineBuffer holds only the first part of an over-long line that could
// not be split for lack of room; it is shown but never stored.
inline constexpr uint8_t kTruncated = 0x04;
// A message or prompt ran past the message row onto the text rows, which
// must be drawn again once the message is gone.
inline constexpr uint8_t kMessageWrapped = 0x08;
// Set whenever storing a line changed the text; cleared by whoever asks.
inline constexpr uint8_t kStoreChanged = 0x10;
// The loaded line was edited (an editing command ran on it): storing writes
// it back even where its bytes are the ones it was loaded with. Without it a
// line is written back only when the LineBuffer no longer holds what loading
// put there.
inline constexpr uint8_t kEdited = 0x20;
}  // namespace lineflag

// The four attribute bytes of a colour set, used by index.
struct ColourSet {
  uint8_t normalAttr;   // 0: text
  uint8_t statusAttr;   // 1: status row, prompts, control characters
  uint8_t blockAttr;    // 2: the marked block
  uint8_t messageAttr;  // 3: messages
};
enum AttrIndex : uint8_t { kNormal = 0, kStatus = 1, kBlock = 2, kMessage = 3 };

// The output window and video request that the caller copies in at set-up.
// Nineteen bytes, all single bytes, in this order.
struct ScreenParams {
  uint8_t reserved;
  uint8_t outLeft, outTop, outRight, outBottom;
  uint8_t requestedVideoMode;
  uint8_t snowCheck;  // kept for the layout; nothing reads it (no display here makes snow)
  ColourSet monoSet, bwSet, colourSet;
};
static_assert(sizeof(ScreenParams) == 19);

struct SetupParams {
  uint8_t reserved[3];  // 4, 0, 41h: not read by the engine
  uint8_t delayFactor;  // calibration of the busy-wait delay unit
  ScreenParams* screenParams;
  const uint8_t* installArea;  // filled in by EngineInit
  const char* defaultExt;      // default file-name extension, with its dot
};

struct Workspace;
class ChangeHistory;

// A screen of its own that a command draws over the whole window while it
// reads keys (the help). A new window size draws it again.
class OwnScreen {
 public:
  virtual void redraw() = 0;

 protected:
  ~OwnScreen() = default;
};

// Gives the text for an error number of the caller's ErrorList.
using ErrorTextSource = const char* (*)(uint16_t errorNumber);
// Keyboard notification: (1 when the lock keys changed, else other; lock bits).
using KeyboardHook = void (*)(uint16_t changed, uint16_t lockBits);
// What the engine calls in the notification's place: the caller's trampoline,
// handed the callerContext of the workspace so that it finds its own caller.
using KeyboardTrampoline = void (*)(void* callerContext, uint16_t changed, uint16_t lockBits);

// The record carried in and out of the workspace around every engine call.
// Between calls the caller owns it; the four text positions marked "rebased"
// are then offsets from the first text byte, inside the engine workspace
// positions. References have this platform's width.
struct EngineParams {
  uint8_t winLeft, winTop, winRight, winBottom;  // edit window, 0-based, inclusive
  uint8_t* workspaceBase;                        // the 16-byte aligned workspace
  uint16_t workspaceSize;
  uint16_t modeFlags;
  char* fileName;        // NUL-terminated full name of the edited file
  uint8_t* pendingKeys;  // 256-byte NUL-terminated key queue
  uint8_t* errorList;    // the caller's ErrorList; null means no list
  ErrorTextSource errorTextSource;
  KeyboardTrampoline keyboardHook;  // the engine's trampoline, or null
  TextPos textStart;                // position of the first text byte
  uint8_t* textBase;                // the workspace; textBase + textStart is the text
  TextPos spaceEnd;                 // rebased: last position the text end may reach
  SetupParams* setupParams;
  const uint8_t* exitKeys;  // the caller's ExitKeyTable
  TextPos textEnd;          // rebased
  uint16_t cursorOffset;    // the cursor as an offset from the text start
  TextPos blockBegin;       // rebased
  TextPos blockEnd;         // rebased
  uint16_t modified;        // bit 0: the text was changed
};

// A stored answer of a prompt: capacity, length, the characters (the bytes
// after the answer keep the template) and room for the NUL.
template <int Capacity>
struct PromptString {
  uint8_t capacity;
  uint8_t length;
  uint8_t chars[Capacity + 1];
};
// A stored answer of any capacity, as the prompt edits it: references into
// one PromptString.
struct PromptView {
  template <int Capacity>
  PromptView(PromptString<Capacity>& s)  // implicit: any PromptString is one
      : capacity(s.capacity), length(s.length), chars(s.chars) {}
  uint8_t& capacity;
  uint8_t& length;
  uint8_t* chars;  // capacity + 1 bytes
};

// A routine reference of the record: the slots stay where they are, but the
// console primitives are called directly.
using RoutineSlot = void (*)();

// The state record, in the order of the workspace. Everything the engine
// knows lives here or in the text behind it; between engine calls only
// EngineParams travels, the rest waits here for the next call.
struct Workspace {
  EngineParams params;
  SetupParams setup;
  ScreenParams screen;
  void* callerContext;

  TextPos searchRangeEnd;
  TextPos searchRangeStart;
  LineCol tabOrigin;
  TextPos topLine;
  TextPos shownLineStart;
  LineCol drawLimit;
  TextPos searchPos;
  uint16_t searchCount;
  uint8_t scrollCol;
  uint8_t lineMarkFlags;
  WinRow cursorRow;
  WinCol cursorCol;
  bool drawingLineBuffer;  // write-only: kept in its place, nothing reads it
  uint8_t searchFlags;
  bool lineStepMove;
  uint8_t echoWidth;
  bool statusValid;
  uint8_t shownColumn;
  uint8_t lineFlags;
  uint8_t lineTextLen;
  uint8_t redrawFrom;
  bool screenOutput;
  bool redrawCursorRow;
  LineMark lineBlockBegin;
  LineMark lineBlockEnd;
  TextPos lineStart;
  LineCol cursorPtr;
  TextPos cmdLineStart;
  LineCol cmdCursorPtr;
  TextPos prevCmdLineStart;
  LineCol prevCmdCursorPtr;
  uint8_t keySeqLen;
  uint8_t keySeq[3];
  PromptString<30> findString;
  PromptString<30> replaceString;
  PromptString<10> optionString;
  PromptString<64> blockFileName;
  TextPos blockInsertPos;
  uint16_t blockLenNeg;
  const uint8_t* delimiterSet;
  TextPos readGapEnd;  // unused: kept in its place in the record
  bool wordPastEnd;
  uint16_t roomMoveCount;  // unused: resizeText needs no scratch count
  bool promptFresh;
  uint16_t savedOutWindow[2];  // (left, top) and (right, bottom), low byte first
  uint8_t lineBuffer[kLineBufferSize];
  uint8_t lineBufferGuard[2];  // always CR LF
  uint8_t winCols;             // index of the window's last column
  uint8_t winRows;             // index of the window's last row
  char pathBuffer[64];
  TextPos placeMarkers[4];
  uint8_t rowCells[160];  // unused: a row is built where it is drawn, as wide as the window
  uint16_t screenBase;    // write-only: the console has no screen memory to address
  uint32_t windowOrigin;  // byte offset of the window's top-left cell in screen memory
  uint16_t rowStride;     // bytes per screen row: the screen's width is the terminal's
  uint8_t retraceWait;    // kept for the layout; nothing reads it (cells go in at once)
  uint8_t drawRow;
  ColourSet activeColourSet;
  uint8_t outLeft, outTop;
  uint8_t videoMode;
  uint8_t currentAttr;
  uint8_t outRight, outBottom;
  // Kept for the layout; nothing reads them: each slot had one routine,
  // which is now called by name (pollKey, readKey, writeChar).
  RoutineSlot pollKeyRoutine;
  RoutineSlot readKeyRoutine;
  RoutineSlot writeCharRoutine;
  // The console the primitives work on, handed over by the caller before the
  // engine's set-up.
  platform::PcConsole* console;
  // The byte the next read gives before the keyboard: the scan code of an
  // extended key whose 0 was read alone, or a byte held back; 0xFF: none.
  uint8_t pendingScanCode;
  uint8_t currentAttrIndex;
  uint8_t lockKeyState;
  char numberText[8];
  // True when the byte getKey gave last was pasted text, not a key.
  bool keyPasted;
  // Commands still to run for a pasted line break (LineDown, LineStart).
  uint8_t pasteSteps;
  // The form of the edited file on disk, which block files follow; the
  // caller sets it before every run.
  platform::FileForm fileForm;
  // Shown on the message row when the run starts, until the first key; null
  // for none. The caller sets it for one run.
  const char* startMessage;
  // The instance's history of changes to the text, which lives outside the
  // workspace; set by the caller before the engine's set-up (null: none, and
  // nothing is recorded).
  ChangeHistory* history;
  // The character map of the text: what each text byte stands for, and the
  // bytes typed characters outside the PC set take. The caller's; null for
  // the plain PC map.
  platform::CharMap* charMap;
  // Characters of the paste now coming in that had no byte and were left
  // out; 0 again at the first key that is not pasted.
  uint16_t pasteLeftOut;
  // The message that a character could not be taken was shown in this run.
  bool mapFullSaid;
  // One bit per LineBuffer position (bit q % 8 of byte q / 8): set where the
  // position holds a NUL read from the text, which is written back when the
  // line is stored; every other NUL in the LineBuffer is a TAB's filler.
  uint8_t lineTextNuls[(kLineBufferSize + 7) / 8];
  // Over-long lines split on loading since the last reset.
  uint16_t splitLineCount;
  // True when the error NextError or PrevError showed last stands at the
  // text's first byte: NextError moves on from it instead of showing it
  // again. Any other error shown clears it.
  bool errorShownAtStart;
  // The caller's part of the help screen (null: the key tables alone); the
  // caller sets it before every run.
  const HelpPage* helpPage;
  // The answer of the GotoLine prompt, offered again at the next.
  PromptString<15> lineAnswer;
  // The screen a command shows over the window; null while the window shows
  // the text.
  OwnScreen* ownScreen;

  // The workspace's bytes, the text area included.
  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(this); }
  uint8_t& at(TextPos p) { return bytes()[p.value()]; }
  const uint8_t& at(TextPos p) const { return reinterpret_cast<const uint8_t*>(this)[p.value()]; }

  // Convenience views of EngineParams fields used all over the engine.
  TextPos& textEnd() { return params.textEnd; }
  TextPos textStart() const { return params.textStart; }
  TextPos spaceEnd() const { return params.spaceEnd; }
  TextPos& blockBegin() { return params.blockBegin; }
  TextPos& blockEnd() { return params.blockEnd; }
  uint16_t& modeFlags() { return params.modeFlags; }
  bool insertMode() const { return params.modeFlags & mode::kInsert; }
  bool blockShown() const { return params.modeFlags & mode::kBlockShown; }
  const ColourSet& colours() const { return activeColourSet; }
};

// The text's character map: the caller's, or the plain PC map, which takes
// no character, where the caller gave none.
inline platform::CharMap& textChars(Workspace& w) {
  static platform::CharMap plain;
  return w.charMap ? *w.charMap : plain;
}

static_assert(std::is_trivially_copyable_v<Workspace>);
// The two-state bytes of the record are bools: one byte each, as before.
static_assert(sizeof(bool) == 1);
static_assert(sizeof(Workspace) <= kTextAreaStart,
              "the state record must fit before the text area");

}  // namespace kavrin::engine
