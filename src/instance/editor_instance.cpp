#include "instance/editor_instance.h"

namespace kavrin::instance {

// Placeholder bodies until the instance layer is written.
struct EditorInstance::Blocks {};
uint16_t EditorInstance::Init(uint16_t, uint8_t, uint8_t, uint8_t, uint8_t, bool, uint16_t,
                              std::string_view, const uint8_t*, KeyboardHook) { return 1; }
uint16_t EditorInstance::Load(std::string_view) { return 2; }
void EditorInstance::Reset() {}
int16_t EditorInstance::Run(std::string_view) { return -1; }
bool EditorInstance::IsModified() const { return false; }
uint16_t EditorInstance::Save(bool) { return 1; }
engine::Workspace& EditorInstance::workspace() { return *reinterpret_cast<engine::Workspace*>(params.workspaceBase); }
std::string NormaliseName(std::string_view name) { return std::string(name); }
std::string BackupName(std::string_view name) { return std::string(name); }
uint16_t CallEngine(EditorInstance&, engine::EngineEntry) { return 0; }

}  // namespace kavrin::instance
