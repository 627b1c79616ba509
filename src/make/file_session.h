// One file's turn in kavrin-make: an editor opened at the file's first
// diagnostic, the errors stepped with Alt-X and Alt-E, and the file ended
// with F10 (save without asking) or ^K^D (the exit dialogue).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instance/editor_instance.h"
#include "instance/start_modes.h"
#include "make/diagnostic_parser.h"
#include "make/error_places.h"
#include "platform/text_console.h"

namespace kavrin::make {

// The exit keys: F10 (exit code 0) and Alt-Q (1), which leaves the files
// still to come.
inline constexpr uint8_t kMakeExitKeys[] = {2, 0x00, 0x44, 2, 0x00, 0x10, 0};

// Row 25 while a file is edited, 79 columns at most: "KAVRIN-MAKE: Alt-X=Next
// Alt-E=Prev  F10=Save+next  ^K^D=Quit  Alt-Q=Leave rest", each command's
// key as this program's key tables bind it (F10 and Alt-Q are the host's
// own exit keys).
std::string makeHelpLine();

// What a file's turn leaves for the user to read: lines saying that a file
// was skipped or saved, shown on row 25 for the next file in place of the
// help line, or before the question after the last file.
struct TurnNotes {
  std::string line;  // "" when there is nothing to say
  void add(const std::string& note) { line = line.empty() ? note : line + "; " + note; }
};

// How a file's turn ended.
enum class TurnEnd {
  kEdited,     // the editor ran and the file was left by F10 or ^K^D
  kSkipped,    // the file could not be loaded: a note says so
  kLeaveRest,  // Alt-Q: the files after this one are left alone
};

// The name the user reads for a file: relative to the working directory
// when inside it, else the full name.
std::string shownName(std::string_view file);

// Sets up `editor` as the front end does, with kavrin-make's exit key,
// loads the file, hands it the error list (kept in `records`, which must
// outlive the editor's use of it) and the texts of errorText, and runs it
// starting at the first error, in the modes the file and `modes` give it.
// F10 saves a changed file without a backup; ^K^D runs the exit dialogue;
// Alt-Q asks once whether to save a changed file, then ends the walk.
// Throws FatalError when the editor cannot be set up or a save fails.
TurnEnd editAtErrors(platform::TextConsole& con, instance::EditorInstance& editor,
                     std::vector<uint8_t>& records, const FileDiagnostics& file,
                     const std::vector<Diagnostic>& diagnostics, TurnNotes& notes,
                     const instance::ModeChoice& modes = {});

// Writes the notes, if any, as a line at the foot of the screen (row 25, in
// the high attribute), and clears them.
void writeNotes(platform::TextConsole& con, TurnNotes& notes);

}  // namespace kavrin::make
