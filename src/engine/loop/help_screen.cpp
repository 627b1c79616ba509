#include "engine/loop/help_screen.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

#include "engine/base/command_numbers.h"
#include "engine/loop/command_loop.h"
#include "engine/loop/key_chart.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/redraw.h"
#include "platform/file_form.h"

namespace kavrin::engine {

namespace {

// A command as the help lists it, with what it does in a few words.
struct HelpEntry {
  Command command;
  const char* what;
};

struct HelpGroup {
  const char* title;
  std::span<const HelpEntry> entries;
};

constexpr HelpEntry kMoving[] = {
    {kCharLeft, "a character left"},
    {kCharRight, "a character right"},
    {kWordLeft, "a word left"},
    {kWordRight, "a word right"},
    {kLineUp, "a line up"},
    {kLineDown, "a line down"},
    {kScrollUp, "the view a line up"},
    {kScrollDown, "the view a line down"},
    {kPageUp, "a page up"},
    {kPageDown, "a page down"},
    {kLineStart, "to the start of the line"},
    {kLineEnd, "to the end of the line"},
    {kWindowTop, "to the window's top line"},
    {kWindowBottom, "to the window's bottom line"},
    {kFileStart, "to the start of the text"},
    {kFileEnd, "to the end of the text"},
    {kGotoLine, "to a line: LINE or LINE:COL"},
    {kGotoPrevPos, "back to before the last command"},
};

constexpr HelpEntry kEditing[] = {
    {kNewLine, "break the line (overwrite: next)"},
    {kInsertLine, "break the line, cursor stays"},
    {kTab, "a TAB (tab mode), else line up"},
    {kDeleteChar, "delete the character at the cursor"},
    {kDeleteCharLeft, "delete the character to the left"},
    {kDeleteWord, "delete the word right of the cursor"},
    {kDeleteToLineEnd, "delete to the end of the line"},
    {kDeleteLine, "delete the line"},
    {kLiteralChar, "the next key as a character"},
    {kRestoreLine, "the line as the cursor found it"},
    {kUndo, "undo the last change"},
    {kRedo, "redo what was undone"},
};

constexpr HelpEntry kModes[] = {
    {kToggleInsert, "insert mode on or off"},
    {kToggleAutoIndent, "auto-indent on or off"},
    {kToggleTabMode, "tab mode on or off"},
};

constexpr HelpEntry kBlock[] = {
    {kBlockBegin, "mark the block's begin"},      {kBlockEnd, "mark the block's end"},
    {kMarkWord, "mark the word as the block"},    {kHideBlock, "hide or show the block"},
    {kCopyBlock, "copy the block to the cursor"}, {kMoveBlock, "move the block to the cursor"},
    {kDeleteBlock, "delete the block"},           {kGotoBlockBegin, "to the block's begin"},
    {kGotoBlockEnd, "to the block's end"},        {kWriteBlock, "write the block to a file"},
    {kReadBlock, "read a file in at the cursor"}, {kPrintBlock, "print the block (or the text)"},
};

constexpr HelpEntry kMarkers[] = {
    {kSetMarker0, "set place marker 0"}, {kSetMarker1, "set place marker 1"},
    {kSetMarker2, "set place marker 2"}, {kSetMarker3, "set place marker 3"},
    {kGotoMarker0, "to place marker 0"}, {kGotoMarker1, "to place marker 1"},
    {kGotoMarker2, "to place marker 2"}, {kGotoMarker3, "to place marker 3"},
};

constexpr HelpEntry kFinding[] = {
    {kFind, "find a text"},
    {kFindReplace, "find and replace"},
    {kRepeatFind, "repeat the last find or replace"},
};

constexpr HelpEntry kLeaving[] = {
    {kHelp, "this help"},
    {kQuit, "leave; asks whether to save"},
};

// How to leave comes first, where a new user looks.
constexpr HelpGroup kGroups[] = {
    {"Help and leaving", kLeaving},
    {"Moving", kMoving},
    {"Editing", kEditing},
    {"Modes", kModes},
    {"Block", kBlock},
    {"Place markers", kMarkers},
    {"Find and replace", kFinding},
};

// Listed in the caller's group, for a caller that gives an error list.
constexpr HelpEntry kErrorKeys[] = {
    {kNextError, "to the next error"},
    {kPrevError, "to the previous error"},
};

// The commands that do nothing, which the help leaves out.
constexpr Command kUnassigned[] = {kUnassigned55, kUnassigned56, kUnassigned57};

// Every command that does something is listed exactly once.
consteval bool everyCommandOnce() {
  int seen[kCommandCount] = {};
  int listed = 0;
  auto count = [&](std::span<const HelpEntry> entries) {
    for (const HelpEntry& e : entries) {
      ++seen[e.command];
      ++listed;
    }
  };
  for (const HelpGroup& g : kGroups) count(g.entries);
  count(kErrorKeys);
  for (Command unused : kUnassigned)
    if (seen[unused] != 0) return false;
  for (int n : seen)
    if (n > 1) return false;
  return listed == kCommandCount - static_cast<int>(std::size(kUnassigned));
}
static_assert(everyCommandOnce(), "the help lists every assigned command exactly once");

// Column of the help lines at which what a command does begins.
constexpr size_t kWhatColumn = 45;

std::string entryLine(std::string line, const char* what) {
  line.append(line.size() < kWhatColumn ? kWhatColumn - line.size() : 1, ' ');
  return line + what;
}

void addGroup(std::vector<HelpLine>& lines, const char* title) {
  if (!lines.empty()) lines.push_back({HelpLine::kGap, {}});
  lines.push_back({HelpLine::kTitle, title});
}

// The key sequence of entry `index` of a table of length-prefixed entries
// (the caller's ExitKeyTable); empty when the table has no such entry.
KeySequence tableEntry(const uint8_t* table, int index) {
  KeySequence k;
  if (!table) return k;
  for (const uint8_t* e = table; *e != 0; e += 1 + *e, --index) {
    if (index != 0) continue;
    k.length = std::min<uint8_t>(*e, sizeof k.bytes);
    std::copy(e + 1, e + 1 + k.length, k.bytes);
    break;
  }
  return k;
}

// The name of the first key that runs the command, or "" when none does.
std::string firstKeyName(const KeyTables& tables, int command) {
  const KeySequence& k =
      tables.primary[command].length != 0 ? tables.primary[command] : tables.secondary[command];
  return platform::keySequenceName(k);
}

// The help screen while it is shown: the list, how far it is scrolled, and
// what its top and bottom rows say.
class HelpScreen final : public OwnScreen {
 public:
  HelpScreen(Workspace& w, const KeyTables& tables)
      : w_(w),
        tables_(tables),
        lines_(helpLines(tables, w.helpPage, w.params.exitKeys)),
        savedExitKeys_(w.params.exitKeys) {
    // The caller's exit keys end no run from under the help screen: they
    // would leave it drawn over the text.
    w.params.exitKeys = nullptr;
    w.ownScreen = this;
  }
  ~HelpScreen() {
    w_.params.exitKeys = savedExitKeys_;
    w_.ownScreen = nullptr;
  }
  HelpScreen(const HelpScreen&) = delete;
  HelpScreen& operator=(const HelpScreen&) = delete;

  // At a new window size: the same first line where it can stay.
  void redraw() override {
    scrollTo(first_);
    draw();
  }

  // Shows the help until Esc or Help. Pasted text ends it too: nothing of a
  // paste is lost, so its first piece is given back (`pasted`) for the text,
  // and the rest follows through the command loop.
  void run(std::optional<CommandRead>& pasted) {
    for (;;) {
      draw();
      const CommandRead k = readCommand(w_);
      if (w_.keyPasted) {
        pasted = k;
        return;
      }
      if (k.kind == CommandRead::kNothing && w_.keySeqLen == 1 && w_.keySeq[0] == kEsc) return;
      if (k.kind != CommandRead::kCommand) continue;
      const int page = listRows();
      switch (k.command) {
        case kHelp:
          return;
        case kLineUp:
        case kScrollUp:
          scrollTo(first_ - 1);
          break;
        case kLineDown:
        case kScrollDown:
          scrollTo(first_ + 1);
          break;
        case kPageUp:
          scrollTo(first_ - page);
          break;
        case kPageDown:
          scrollTo(first_ + page);
          break;
        case kFileStart:
        case kWindowTop:
        case kLineStart:
          scrollTo(0);
          break;
        case kFileEnd:
        case kWindowBottom:
        case kLineEnd:
          scrollTo(static_cast<int>(lines_.size()));
          break;
        default:
          break;
      }
    }
  }

 private:
  // Rows 1 to winRows - 1 show the list; row 0 and row winRows say what the
  // screen is.
  int listRows() const { return std::max(1, w_.winRows - 1); }
  int width() const { return std::min(w_.winCols + 1, kMaxWindowCols); }

  void scrollTo(int first) {
    const int last = std::max(0, static_cast<int>(lines_.size()) - listRows());
    first_ = std::clamp(first, 0, last);
  }

  // The window's row `row`, whole, in one attribute.
  void putRow(int row, std::string_view text, AttrIndex attr) {
    selectAttr(w_, attr);
    platform::Cell cells[kMaxWindowCols];
    const int n = width();
    for (int i = 0; i < n; ++i)
      cells[i] = {i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : uint8_t{' '},
                  w_.currentAttr};
    writeCells(w_, w_.windowOrigin + w_.rowStride * row, cells, n);
  }

  std::string topLine() const {
    std::string line;
    if (w_.helpPage && w_.helpPage->program) line = std::string(w_.helpPage->program) + "   ";
    const std::string help = firstKeyName(tables_, kHelp);
    line += "Esc" + (help.empty() ? std::string() : " or " + help) + ": back to the text   ";
    std::string scroll;
    for (Command c : {kPageUp, kPageDown, kLineUp, kLineDown}) {
      const std::string key = firstKeyName(tables_, c);
      if (key.empty()) continue;
      scroll += (scroll.empty() ? "" : " ") + key;
    }
    if (!scroll.empty()) line += scroll + ": scroll";
    return line;
  }

  std::string bottomLine() const {
    std::string line = "File form: " + platform::formWords(w_.fileForm);
    const int total = static_cast<int>(lines_.size());
    const std::string where = "lines " + std::to_string(first_ + 1) + "-" +
                              std::to_string(std::min(total, first_ + listRows())) + " of " +
                              std::to_string(total);
    const size_t room = static_cast<size_t>(width() - 1);
    if (line.size() + 3 + where.size() <= room)
      line.append(room - line.size() - where.size(), ' ').append(where);
    return line;
  }

  void draw() {
    putRow(0, topLine(), kStatus);
    const int rows = listRows();
    for (int r = 0; r < rows; ++r) {
      const size_t i = static_cast<size_t>(first_ + r);
      if (i >= lines_.size()) {
        putRow(1 + r, {}, kNormal);
        continue;
      }
      const HelpLine& line = lines_[i];
      putRow(1 + r, line.text, line.kind == HelpLine::kTitle ? kStatus : kNormal);
    }
    if (w_.winRows >= 2) putRow(w_.winRows, bottomLine(), kStatus);
    placeCursor(w_, 0, 0);
  }

  Workspace& w_;
  const KeyTables& tables_;
  std::vector<HelpLine> lines_;
  const uint8_t* savedExitKeys_;
  int first_ = 0;
};

}  // namespace

std::vector<HelpLine> helpLines(const KeyTables& tables, const HelpPage* page,
                                const uint8_t* exitKeys) {
  std::vector<HelpLine> lines;
  for (const HelpGroup& group : kGroups) {
    addGroup(lines, group.title);
    for (const HelpEntry& e : group.entries)
      lines.push_back({HelpLine::kEntry, entryLine(chartLine(tables, e.command), e.what)});
  }
  if (!page || (!page->errorKeys && page->exitKeyCount == 0)) return lines;
  addGroup(lines, page->hostTitle ? page->hostTitle : "");
  if (page->errorKeys)
    for (const HelpEntry& e : kErrorKeys)
      lines.push_back({HelpLine::kEntry, entryLine(chartLine(tables, e.command), e.what)});
  for (int i = 0; i < page->exitKeyCount; ++i) {
    const HostKey& key = page->exitKeys[i];
    lines.push_back(
        {HelpLine::kEntry, entryLine(chartLine(key.name, tableEntry(exitKeys, i), {}), key.what)});
  }
  return lines;
}

void Help(Workspace& w) {
  const std::optional<KeyTables> tables = readKeyTables(w.setup.installArea);
  if (!tables) return;  // a damaged area: the key path reads it all the same
  std::optional<CommandRead> pasted;
  HelpScreen(w, *tables).run(pasted);
  // Everything the help screen covered is drawn again from the text: the
  // status row, the rows of the window and the cursor row.
  w.statusValid = false;
  markAllRows(w);
  drawCursorRow(w);
  if (pasted) carryOut(w, *pasted);
}

}  // namespace kavrin::engine
