#include "frontend/editor_session.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>

#include "engine/base/command_numbers.h"
#include "engine/base/workspace.h"
#include "engine/text/text_place.h"
#include "frontend/exit_dialogue.h"
#include "frontend/rescue_file.h"
#include "frontend/start_up.h"
#include "instance/help_keys.h"
#include "instance/program_start.h"
#include "instance/start_modes.h"
#include "platform/end_mark.h"
#include "platform/file_form.h"
#include "platform/file_replace.h"
#include "platform/signal_relay.h"
#include "platform/terminal_console.h"

namespace kavrin::frontend {

namespace {

// No exit keys: only Quit ends a run.
constexpr uint8_t kNoExitKeys[] = {0};
// Insert mode on; auto-indent and tab mode as the file and the user say.
constexpr uint16_t kStartModes = 1;

void editFile(platform::TextConsole& con, instance::EditorInstance& editor,
              std::string_view fileName, const EditChoices& choices) {
  paintHelpLine(con);
  initEditor(con, editor, kStartModes, kNoExitKeys);
  editor.takeAsItStands = choices.pc;
  const uint16_t loaded = editor.Load(fileName);
  if (loaded > 1)
    throw FatalError("Unable to read " + std::string(fileName) + editor.LoadProblem());
  const std::unique_ptr<CrashRescue> crash = prepareCrashRescue(editor);
  // Said before any typing rather than found out at the exit dialogue: that
  // changes cannot be saved, then the form the file keeps (a new file takes
  // the platform's form silently: nothing was kept).
  std::string notice;
  if (!platform::mayReplace(editor.params.fileName)) notice = kReadOnlyNotice;
  const std::string form = loaded == instance::kLoaded ? platform::formNotice(editor.form) : "";
  if (!notice.empty() && !form.empty()) notice += ". ";
  editor.SetStartMessage(notice + form);
  if (choices.form == SaveForm::kLf) editor.form.forceLf();
  if (choices.form == SaveForm::kCrLf) editor.form.forceCrLf();
  editor.Reset();
  instance::setStartModes(editor, choices.modes);
  static const std::string program = instance::versionLine("kavrin");
  editor.help.program = program.c_str();
  if (choices.place)
    editor.params.cursorOffset =
        engine::placeOffset(std::string_view(reinterpret_cast<const char*>(editor.text()),
                                             editor.params.textEnd.value()),
                            *choices.place);
  const int16_t ended = runFollowingDisplay(con, editor);
  // The dialogue's lines go below the shell's own output where the editor
  // had a screen of its own.
  con.leaveScreen();
  if (ended != -1) {
    // Only an exit key ends a run otherwise; this front end configures none.
    closingLines(con, fileName);
    return;
  }
  const DialogueFile file = dialogueFileFor(editor);
  exitDialogue(con, fileName, file);
}

// A message that ends the program starts on a line of its own, never glued
// to the help line or a question.
void beginLine(platform::TextConsole& con) {
  if (con.cursorCol() != 1) con.lineEnd();
}

std::string signalName(int sig) {
  if (const char* abbrev = sigabbrev_np(sig)) return std::string("SIG") + abbrev;
  return "signal " + std::to_string(sig);
}

// The text as the crash rescue writes it: the engine's form (CR LF lines),
// straight from the workspace, the characters of a UTF-8 text in UTF-8.
bool crashText(void* context, CrashText& text) {
  static uint8_t line[engine::RescuePieces::kLineRoom];
  engine::RescuePieces pieces;
  auto* editor = static_cast<instance::EditorInstance*>(context);
  if (!editor->UnsavedTextInPlace(pieces, line)) return false;
  for (int i = 0; i < 3; ++i) text.piece[i] = {pieces.piece[i].data, pieces.piece[i].size};
  // The characters of a UTF-8 text are kept as themselves.
  if (editor->form.characters == platform::Characters::kUtf8) text.chars = &editor->charMap();
  if (pieces.endMark) text.piece[3] = {&platform::kEndMark, 1};
  return true;
}

// Writes the unsaved text, if any, to a rescue file and says where it went
// on a line of its own at the foot of the screen. False when there was
// nothing to keep.
bool keepUnsavedText(platform::TextConsole& con, instance::EditorInstance& editor,
                     std::string_view subject) {
  std::optional<std::string> text = editor.UnsavedText();
  if (!text) return false;
  const RescueFile where = writeRescueFile(editor.params.fileName, *text);
  if (con.cursorRow() < con.rows()) {
    // The editor was running: the line goes below its window, over the help line.
    con.selectNormal();
    con.placeCursor(1, con.rows());
    con.clearToEndOfLine();
  } else if (con.cursorCol() != 1) {
    con.lineEnd();  // after a question of the exit dialogue
  }
  con.writeLine(rescueLine(subject, where));
  return true;
}

// The end of a session by an ending signal, taken up: a terminal that hung
// up (as SIGHUP) too, whose screen nobody sees any more; the file is what
// counts. Gives the exit code.
int endedBy(platform::TextConsole& con, instance::EditorInstance& editor, int sig) {
  keepUnsavedText(con, editor, "kavrin: ended by " + signalName(sig) + "; the unsaved text");
  return instance::exitCodeForSignal(sig);
}

}  // namespace

DialogueFile dialogueFileFor(instance::EditorInstance& editor) {
  DialogueFile file;
  file.modified = editor.IsModified();
  file.changedOnDisk = [&editor] { return editor.ChangedOnDisk(); };
  file.endsEarlyWhenLoaded = [&editor] { return editor.EndsEarlyWhenLoaded(); };
  file.save = [&editor](bool makeBackup, instance::SaveReport& report) {
    return editor.Save(makeBackup, &report);
  };
  file.keepElsewhere = [&editor](std::string& line) {
    const RescueFile where =
        writeRescueFile(editor.params.fileName, editor.UnsavedText().value_or(""));
    line = rescueLine("The edited text", where);
    return !where.path.empty();
  };
  file.savedForm = platform::formWords(editor.form);
  file.splitLines = editor.SplitLineCount();
  return file;
}

std::unique_ptr<CrashRescue> prepareCrashRescue(instance::EditorInstance& editor) {
  return std::make_unique<CrashRescue>(editor.params.fileName, crashText, &editor);
}

std::string helpLine() {
  using instance::ownHelpItem;
  std::string line = "KAVRIN: \x18\x19\x1A\x1B PgUp/Dn  " +
                     ownHelpItem(engine::kQuit, "^K^D", "Quit/Save, ") +
                     ownHelpItem(engine::kFind, "^QF", "Find ") +
                     ownHelpItem(engine::kFindReplace, "^QA", "Find/Replace ") + "(like Tobrinax)";
  if (line.size() > kHelpLineWidth) line.resize(kHelpLineWidth);
  return line;
}

void paintHelpLine(platform::TextConsole& con) {
  const std::string line = helpLine();
  con.setFoot(line, kHelpLineAttr);
  // The cursor behind the line, as if it had been written there: a fatal
  // message before the editor starts goes on a line of its own below it.
  con.placeCursor(std::min(static_cast<int>(line.size()), con.cols() - 1) + 1, con.rows());
  con.selectNormal();
}

uint8_t windowRight(const platform::TextConsole& con) {
  return static_cast<uint8_t>(std::min(con.cols(), engine::kMaxWindowCols));
}

uint8_t windowBottom(const platform::TextConsole& con) {
  return static_cast<uint8_t>(con.rows() - 1);
}

int16_t runFollowingDisplay(platform::TextConsole& con, instance::EditorInstance& editor,
                            std::string_view keys) {
  con.setResizeListener([&] { editor.Resize(1, 1, windowRight(con), windowBottom(con)); });
  struct Done {
    platform::TextConsole& con;
    ~Done() {
      con.setResizeListener({});
      con.clearFoot();
    }
  } done{con};
  return editor.Run(keys);
}

int runEditorSession(platform::TextConsole& con, instance::EditorInstance& editor,
                     std::string_view fileName, const EditChoices& choices) {
  return runGuarded(con, editor, [&] { editFile(con, editor, fileName, choices); });
}

int runGuarded(platform::TextConsole& con, instance::EditorInstance& editor,
               const std::function<void()>& body) {
  try {
    body();
    return 0;
  } catch (const FatalError& e) {
    con.leaveScreen();
    beginLine(con);
    con.writeLine(e.what());
    if (!e.note.empty()) con.writeLine(e.note);
    if (platform::endingPending()) {
      // The failure came of a wait that an ending signal cut short.
      platform::takeUpEnding();
      return endedBy(con, editor, platform::endingSignal());
    }
    // Only a failed save leaves changes behind; they must not go with it.
    keepUnsavedText(con, editor, "The edited text");
    return 1;
  } catch (const platform::EndingSignal& e) {
    con.leaveScreen();
    return endedBy(con, editor, e.signal);
  } catch (const std::exception& e) {
    // Nothing the editor does should get here; keep the text all the same,
    // since the rescue never writes over a file.
    con.leaveScreen();
    beginLine(con);
    con.writeLine(std::string("kavrin: internal error: ") + e.what());
    keepUnsavedText(con, editor, "The edited text");
    return 1;
  }
}

}  // namespace kavrin::frontend
