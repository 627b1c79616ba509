// The part of the program that runs on the screen: the help line, the editor
// set-up, load and run, and the exit dialogue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "frontend/command_line.h"
#include "frontend/exit_dialogue.h"
#include "frontend/rescue_file.h"
#include "instance/editor_instance.h"
#include "platform/text_console.h"

namespace kavrin::frontend {

// The help line on the screen's last row, at most 79 columns, cut at the
// screen's width (18h..1Bh are the four arrows). It names the keys of Quit, Find and FindReplace as
// this program's key tables bind them: "^K^D=Quit/Save, ^QF=Find ^QA=Find/Replace" with the default
// tables.
std::string helpLine();
inline constexpr size_t kHelpLineWidth = 79;
inline constexpr uint8_t kHelpLineAttr = 0x70;
// The message row's text at start for a file whose changes cannot be saved.
inline constexpr std::string_view kReadOnlyNotice =
    "Read-only: changes cannot be saved to this file";

// The edited file of `editor` as the exit dialogue asks about it: saved
// through the editor, its text kept in a rescue file when the user will not
// overwrite a file changed on the disk.
DialogueFile dialogueFileFor(instance::EditorInstance& editor);

// Makes the unsaved text of `editor` ready for a crash signal, for the life
// of the object: call it once the file is loaded (its full name is known).
// A crash then writes the text, in the engine's form, to the first free
// rescue file name, and the process ends as the signal would.
std::unique_ptr<CrashRescue> prepareCrashRescue(instance::EditorInstance& editor);

// Paints the help line on the last row, again after every resize while an
// editor runs, and leaves the normal attribute selected.
void paintHelpLine(platform::TextConsole& con);
// The edit window's right column and bottom row (one-based) on the screen as
// it is: every row above the help line, and every column up to the widest
// window (the rest of a wider screen stays blank).
uint8_t windowRight(const platform::TextConsole& con);
uint8_t windowBottom(const platform::TextConsole& con);
// Runs the editor with the window following the screen's size: a resize of
// the display between two keys gives the window the new size and paints the
// help line (the console's foot row) again. The foot row is left alone
// after the run. Gives Run's result.
int16_t runFollowingDisplay(platform::TextConsole& con, instance::EditorInstance& editor,
                            std::string_view keys = "");

// Runs the editor on the file named by `fileName` (as typed) through the exit
// dialogue and sign-off; a fatal problem is written as one line where the
// cursor stands. Gives the exit code: 0, or 1 after a fatal message. A signal
// that asks the program to end, or a hang-up (as SIGHUP), ends the session
// at once with 128 + the signal (EndingSignal).
// Whenever the session ends with unsaved changes (those, a failed save, an
// internal error), the text is first written to a rescue file beside the
// edited one, and a line says where. `choices` are the command line's: where
// the cursor starts and the form a save uses.
int runEditorSession(platform::TextConsole& con, instance::EditorInstance& editor,
                     std::string_view fileName, const EditChoices& choices = {});

// Runs `body`, which edits with `editor`, and ends it the way runEditorSession
// ends: 0 when it returns; on a FatalError, an ending signal, a hang-up or an
// internal error, the unsaved text goes to a rescue file and the code is 1 or
// 128 + the signal. For a program that edits several files in turn.
int runGuarded(platform::TextConsole& con, instance::EditorInstance& editor,
               const std::function<void()>& body);

}  // namespace kavrin::frontend
