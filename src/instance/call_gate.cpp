#include "instance/call_gate.h"

#include "engine/loop/entries.h"
#include "instance/editor_instance.h"

namespace kavrin::instance {

namespace {

// The four text positions that are offsets outside the engine and workspace
// positions inside it (moved modulo 2^16, as positions are).
void rebase(EngineParams& p, int by) {
  p.spaceEnd += by;
  p.textEnd += by;
  p.blockBegin += by;
  p.blockEnd += by;
}

}  // namespace

uint16_t CallEngine(EditorInstance& instance, engine::EngineEntry entry) {
  engine::Workspace& w = *reinterpret_cast<engine::Workspace*>(instance.params.workspaceBase);
  w.params = instance.params;
  w.callerContext = &instance;
  rebase(w.params, w.params.textStart.value());
  // However the entry ends, also when an ending signal or a lost terminal
  // unwinds through here, the record goes back to the caller as offsets: the
  // caller's copy is always the current one.
  struct CarryBack {
    engine::Workspace& w;
    EditorInstance& instance;
    ~CarryBack() {
      rebase(w.params, -w.params.textStart.value());
      instance.params = w.params;
    }
  } carryBack{w, instance};
  return engine::runEntry(w, entry);
}

}  // namespace kavrin::instance
