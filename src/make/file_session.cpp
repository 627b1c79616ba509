#include "make/file_session.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/command_numbers.h"
#include "engine/base/workspace.h"
#include "frontend/editor_session.h"
#include "frontend/exit_dialogue.h"
#include "frontend/start_up.h"
#include "instance/help_keys.h"
#include "make/error_texts.h"

namespace kavrin::make {

namespace {

// Insert mode on, and the run starts at the first error.
constexpr uint16_t kStartModes = engine::mode::kInsert | engine::mode::kFirstErrorAtStart;

// The exit keys on the help screen, in the order of their table.
constexpr engine::HostKey kHostKeys[] = {
    {"SaveAndNextFile", "save a changed file, on to the next"},
    {"LeaveTheRest", "leave this file and the rest"},
};
consteval size_t exitKeyCount() {
  size_t n = 0;
  for (size_t i = 0; kMakeExitKeys[i] != 0; i += 1 + kMakeExitKeys[i]) ++n;
  return n;
}
static_assert(std::size(kHostKeys) == exitKeyCount(), "every exit key on the help screen");
const engine::HelpPage kHelpPage{.program = "kavrin-make " KAVRIN_VERSION,
                                 .hostTitle = "kavrin-make",
                                 .exitKeys = kHostKeys,
                                 .exitKeyCount = static_cast<int>(std::size(kHostKeys)),
                                 .errorKeys = true};

std::string loadProblem(uint16_t result) {
  switch (result) {
    case instance::kNewFile:
      return "no such file";
    case instance::kTooLarge:
      return "too large to edit";
    default:
      return "cannot be read";
  }
}

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last row's text while the editor runs, painted again after a resize.
void paintFootRow(platform::TextConsole& con, std::string_view text, uint8_t attr) {
  con.setFoot(text, attr);
  con.selectNormal();
}

}  // namespace

std::string makeHelpLine() {
  using instance::ownHelpItem;
  std::string line = "KAVRIN-MAKE: " + ownHelpItem(engine::kNextError, "Alt-X", "Next  ") +
                     ownHelpItem(engine::kPrevError, "Alt-E", "Prev  ") + "F10=Save+next  " +
                     ownHelpItem(engine::kQuit, "^K^D", "Quit  ") + "Alt-Q=Leave rest";
  while (!line.empty() && line.back() == ' ') line.pop_back();
  if (line.size() > frontend::kHelpLineWidth) line.resize(frontend::kHelpLineWidth);
  return line;
}

std::string shownName(std::string_view file) {
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  const std::string dir = ec ? std::string() : cwd.string() + "/";
  if (!dir.empty() && dir != "/" && file.starts_with(dir) && file.size() > dir.size())
    return std::string(file.substr(dir.size()));
  return std::string(file);
}

TurnEnd editAtErrors(platform::TextConsole& con, instance::EditorInstance& editor,
                     std::vector<uint8_t>& records, const FileDiagnostics& file,
                     const std::vector<Diagnostic>& diagnostics, TurnNotes& notes,
                     const instance::ModeChoice& modes) {
  const std::string name = shownName(file.file);
  frontend::initEditor(con, editor, kStartModes, kMakeExitKeys);
  if (const uint16_t loaded = editor.Load(file.file); loaded != instance::kLoaded) {
    notes.add("Skipped " + name + ": " + loadProblem(loaded) + editor.LoadProblem());
    return TurnEnd::kSkipped;
  }
  // The file as the compiler read it, for the places of its errors. Load
  // has given the form its end-of-file mark only when the file had one.
  const std::string diskText = fileBytes(file.file);
  // A crash signal from outside keeps the text too, as in kavrin.
  const std::unique_ptr<frontend::CrashRescue> crash = frontend::prepareCrashRescue(editor);
  editor.Reset();
  instance::setStartModes(editor, modes);
  editor.help = kHelpPage;
  std::vector<std::vector<uint16_t>> shared;
  records = errorRecords(editor, diskText, diagnostics, file, &shared);
  for (const std::vector<uint16_t>& group : shared) joinErrorTexts(group);
  editor.params.errorList = records.data();
  editor.params.errorTextSource = errorText;

  if (notes.line.empty()) {
    paintFootRow(con, makeHelpLine(), frontend::kHelpLineAttr);
  } else {
    paintFootRow(con, notes.line, static_cast<uint8_t>(platform::TextConsole::kNormalAttr | 0x08));
    notes.line.clear();
  }

  const int16_t ended = frontend::runFollowingDisplay(con, editor);
  if (ended == 1 && editor.IsModified()) {
    // Alt-Q: one question for the changed file, then the walk ends.
    con.placeCursor(1, con.rows());
    con.setAttr(static_cast<uint8_t>(platform::TextConsole::kNormalAttr | 0x08));
    con.clearToEndOfLine();
    const bool save = frontend::askYesNo(con, "Save the changes to \"" + name + "\"? Y/N ") == 'Y';
    con.selectNormal();
    if (!save) {
      notes.add("Changes to \"" + name + "\" not saved");
      return TurnEnd::kLeaveRest;
    }
  }
  // F10 saves a changed file as it is, without a backup; a file changed on
  // the disk since it was loaded is not overwritten unasked, nor is one
  // saved unasked that would load again cut short: the exit dialogue asks.
  if (ended >= 0 &&
      !(editor.IsModified() && (editor.ChangedOnDisk() || editor.EndsEarlyWhenLoaded()))) {
    if (editor.IsModified()) {
      instance::SaveReport report;
      if (editor.Save(false, &report) != instance::kSaved) {
        con.placeCursor(1, con.rows());
        con.clearToEndOfLine();
        throw frontend::FatalError("Error saving file.", frontend::previousFileNote(report));
      }
      notes.add("Edited file saved to \"" + name + "\"");
    } else {
      notes.add("No Changes to \"" + name + "\"");
    }
    return ended == 1 ? TurnEnd::kLeaveRest : TurnEnd::kEdited;
  }
  frontend::DialogueFile dialogue = frontend::dialogueFileFor(editor);
  dialogue.signOff = {};
  frontend::exitDialogue(con, name, dialogue);
  return ended == 1 ? TurnEnd::kLeaveRest : TurnEnd::kEdited;
}

void writeNotes(platform::TextConsole& con, TurnNotes& notes) {
  if (notes.line.empty()) return;
  con.placeCursor(1, con.rows());
  con.selectNormal();
  con.clearToEndOfLine();
  con.selectHigh();
  con.writeLine(notes.line);
  con.selectNormal();
  notes.line.clear();
}

}  // namespace kavrin::make
