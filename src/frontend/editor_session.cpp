#include "frontend/editor_session.h"

#include <string>

#include "frontend/exit_dialogue.h"

namespace kavrin::frontend {

namespace {

// No exit keys: only Quit ends a run.
constexpr uint8_t kNoExitKeys[] = {0};
// Insert mode on; auto-indent and tab mode off.
constexpr uint16_t kStartModes = 1;

void editFile(platform::TextConsole& con, instance::EditorInstance& editor,
              std::string_view fileName) {
  paintHelpLine(con);
  if (editor.Init(kWorkspaceSize, 1, 1, 80, 24, con.console().snow(), kStartModes, "", kNoExitKeys,
                  nullptr) != 0)
    throw FatalError("Unable to load binary editor.");
  if (editor.Load(fileName) > 1) throw FatalError("Unable to read " + std::string(fileName));
  editor.Reset();
  if (editor.Run("") != -1) {
    // Only an exit key ends a run otherwise; this front end configures none.
    closingLines(con, fileName);
    return;
  }
  exitDialogue(con, fileName, editor.IsModified(),
               [&editor](bool makeBackup) { return editor.Save(makeBackup); });
}

}  // namespace

void paintHelpLine(platform::TextConsole& con) {
  con.placeCursor(1, 25);
  con.setAttr(kHelpLineAttr);
  con.clearToEndOfLine();
  con.write(kHelpLine);
  con.selectNormal();
}

int runEditorSession(platform::TextConsole& con, instance::EditorInstance& editor,
                     std::string_view fileName) {
  try {
    editFile(con, editor, fileName);
    return 0;
  } catch (const FatalError& e) {
    con.writeLine(e.what());
    return 1;
  }
}

}  // namespace kavrin::frontend
