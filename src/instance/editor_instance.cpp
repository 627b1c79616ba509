#include "instance/editor_instance.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/screen/console_primitives.h"
#include "engine/text/rescue.h"
#include "instance/call_gate.h"

namespace kavrin::instance {

// Everything Init allocates for one instance. The workspace lies inside
// `raw` at its first 16-byte boundary; the small blocks are referenced from
// EngineParams and SetupParams and live as long as the instance.
struct EditorInstance::Blocks {
  std::unique_ptr<uint8_t[]> raw;
  char fileName[kFileNameSize] = {};
  uint8_t pendingKeys[kPendingKeysSize] = {};
  uint8_t errorList[kErrorListSize] = {};
  engine::SetupParams setup{};
  engine::ScreenParams screen{};
  char defaultExt[kDefaultExtMax + 1] = {};
  KeyboardHook keyboardNotification = nullptr;
  // The history of the text's changes, which the engine reaches through
  // Workspace::history.
  engine::ChangeHistory history;
  // The text's character map; a new text's until Load. Shared with the
  // console's screen, which shows and reads the text's bytes through it
  // and may outlive the instance.
  std::shared_ptr<platform::CharMap> map = std::make_shared<platform::CharMap>();
  bool running = false;  // inside Run: the workspace holds the live EngineParams
};

void EditorInstance::keyboardTrampoline(void* callerContext, uint16_t changed, uint16_t lockBits) {
  auto* self = static_cast<EditorInstance*>(callerContext);
  if (self->blocks_->keyboardNotification) self->blocks_->keyboardNotification(changed, lockBits);
}

InitResult EditorInstance::Init(platform::PcConsole& console, uint16_t size, uint8_t x1, uint8_t y1,
                                uint8_t x2, uint8_t y2, uint16_t flags, std::string_view extension,
                                const uint8_t* exitKeys, KeyboardHook hook) {
  std::string_view ext = extension.substr(0, kDefaultExtMax);
  params.workspaceSize = size;
  // The state record and a text area of at least the run start's line break
  // must fit, or the engine would write outside the block.
  if (size <= engine::kTextAreaStart) return kNoWorkspace;

  std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[size + 15 + kWorkspaceSpare]());
  if (!raw) return kNoWorkspace;
  auto blocks = std::make_shared<Blocks>();
  blocks->map->reset(true);
  uintptr_t start = reinterpret_cast<uintptr_t>(raw.get());
  uint8_t* base = raw.get() + ((16 - start % 16) % 16);
  blocks->raw = std::move(raw);

  params.workspaceBase = base;
  params.winLeft = static_cast<uint8_t>(x1 - 1);
  params.winTop = static_cast<uint8_t>(y1 - 1);
  params.winRight = static_cast<uint8_t>(x2 - 1);
  params.winBottom = static_cast<uint8_t>(y2 - 1);
  params.modeFlags = flags;
  params.fileName = blocks->fileName;
  params.pendingKeys = blocks->pendingKeys;
  params.errorList = blocks->errorList;
  params.errorTextSource = nullptr;
  blocks->keyboardNotification = hook;
  params.keyboardHook = hook ? &keyboardTrampoline : nullptr;
  params.textStart = engine::TextPos();
  params.textBase = nullptr;
  params.spaceEnd = engine::TextPos();

  engine::SetupParams& setup = blocks->setup;
  setup.reserved[0] = 0x04;
  setup.reserved[1] = 0x00;
  setup.reserved[2] = 0x41;
  setup.delayFactor = 5;
  setup.screenParams = &blocks->screen;
  setup.installArea = nullptr;
  std::memcpy(blocks->defaultExt, ext.data(), ext.size());
  blocks->defaultExt[ext.size()] = '\0';
  setup.defaultExt = blocks->defaultExt;

  engine::ScreenParams& screen = blocks->screen;
  screen.reserved = 1;
  screen.outLeft = 0;
  screen.outTop = 0;
  screen.outRight = 79;
  screen.outBottom = y2;  // outside a run: the rows of the window
  screen.requestedVideoMode = 0xFF;
  screen.snowCheck = 0;  // no adapter here makes snow
  screen.monoSet = kMonoSet;
  screen.bwSet = kBwSet;
  screen.colourSet = kColourSet;

  params.setupParams = &blocks->setup;
  params.exitKeys = exitKeys;
  params.textEnd = engine::TextPos();
  params.cursorOffset = 0;
  params.blockBegin = engine::TextPos();
  params.blockEnd = engine::TextPos();
  params.modified = 0;
  blocks_ = std::move(blocks);

  engine::attachConsole(workspace(), console);
  workspace().history = &blocks_->history;
  CallEngine(*this, engine::EngineEntry::Init);
  return kInitialised;
}

void EditorInstance::Reset() {
  CallEngine(*this, engine::EngineEntry::Reset);
}

int16_t EditorInstance::Run(std::string_view keys) {
  size_t n = std::min(keys.size(), kPendingKeysSize - 1);
  if (n > 0) std::memcpy(params.pendingKeys, keys.data(), n);
  engine::Workspace& w = workspace();
  w.fileForm = form;
  w.helpPage = &help;
  w.charMap = &charMap();
  w.mapFullSaid = false;
  w.pasteLeftOut = 0;
  // The screen shows the text's bytes, and the keyboard gives them, as
  // their characters in this text.
  if (w.console) w.console->screen().setCharMap(blocks_->map);
  w.startMessage = startMessage_.empty() ? nullptr : startMessage_.c_str();
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(blocks_->running);
  int16_t result = static_cast<int16_t>(CallEngine(*this, engine::EngineEntry::Run));
  w.startMessage = nullptr;
  startMessage_.clear();
  return result;
}

void EditorInstance::Resize(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  params.winLeft = static_cast<uint8_t>(x1 - 1);
  params.winTop = static_cast<uint8_t>(y1 - 1);
  params.winRight = static_cast<uint8_t>(x2 - 1);
  params.winBottom = static_cast<uint8_t>(y2 - 1);
  if (!Running()) return;
  // Inside a run the workspace's copy of the record is the live one (the
  // call gate carries it back at the run's end): the window changes there.
  engine::Workspace& w = workspace();
  w.params.winLeft = params.winLeft;
  w.params.winTop = params.winTop;
  w.params.winRight = params.winRight;
  w.params.winBottom = params.winBottom;
  engine::engineResize(w);
}

bool EditorInstance::Running() const {
  return blocks_ && blocks_->running;
}

bool EditorInstance::IsModified() const {
  return params.modified & 1;
}

uint16_t EditorInstance::SplitLineCount() {
  return blocks_ ? workspace().splitLineCount : 0;
}

std::optional<std::string> EditorInstance::UnsavedText() {
  if (!blocks_) return std::nullopt;
  if (!(params.modified & 1)) return std::nullopt;
  // The call gate carries the record back however an entry ends.
  const engine::TextPos textEnd = params.textEnd + params.textStart.value();
  return diskBytes(engine::rescueText(workspace(), textEnd), form, charMap());
}

bool EditorInstance::UnsavedTextInPlace(engine::RescuePieces& pieces, uint8_t* line) {
  if (!blocks_) return false;
  const engine::Workspace& w = workspace();
  // In the middle of a run, as after one left by an exception, the
  // workspace's copy of the record is the live one.
  const bool inRun = w.params.spaceEnd != params.spaceEnd;
  if (!((inRun ? w.params : params).modified & 1)) return false;
  const engine::TextPos textEnd =
      inRun ? w.params.textEnd : params.textEnd + params.textStart.value();
  pieces = engine::rescuePieces(w, textEnd, line);
  return true;
}

std::string_view EditorInstance::defaultExtension() const {
  return blocks_ ? std::string_view(blocks_->defaultExt) : std::string_view();
}

engine::ChangeHistory* EditorInstance::history() {
  return blocks_ ? &blocks_->history : nullptr;
}

platform::CharMap& EditorInstance::charMap() {
  return *blocks_->map;
}

const platform::CharMap& EditorInstance::charMap() const {
  return *blocks_->map;
}

engine::Workspace& EditorInstance::workspace() {
  return *reinterpret_cast<engine::Workspace*>(params.workspaceBase);
}

}  // namespace kavrin::instance
