// The questions after the editor run: save the changes or not, keep a .BAK
// copy or not, then the closing line that names the file and the sign-off.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "instance/editor_instance.h"
#include "platform/text_console.h"

namespace kavrin::frontend {

// A problem that ends the program: its message is written as one line at the
// cursor in the current attribute and the program ends with exit code 1.
// A second line, the note, may say more (where the previous file is).
struct FatalError : std::runtime_error {
  explicit FatalError(const std::string& message, std::string secondLine = {})
      : std::runtime_error(message), note(std::move(secondLine)) {}
  std::string note;
};

// The last line the program writes, in the normal attribute.
inline constexpr std::string_view kSignOff = "KAVRIN: kavrin text editor, signing off.";

// Reads keys until one is y or n in either case, sounding the bell for every
// other key (an extended key counts as its 0 and its scan code); writes the
// answer as a capital and ends the line. Gives 'Y' or 'N'.
char readYesNo(platform::TextConsole& con);
// Writes the question (without ending the line), then readYesNo. A resize
// of the display while it waits writes the question again on a line of its
// own, laid out for the new width, so that the latest one stands whole.
char askYesNo(platform::TextConsole& con, std::string_view question);

// The question asked when the file on the disk is no longer the one loaded.
inline constexpr std::string_view kChangedOnDiskNote =
    "Note: File was changed on disk since it was loaded.";
inline constexpr std::string_view kOverwritePrompt =
    "Enter \"Y\" to overwrite it, or \"N\" to keep it and save elsewhere ?  Y/N -> ";
// The question asked when the text would not load again whole: it holds a
// ^Z where loading takes one for the end of the file.
inline constexpr std::string_view kEndsEarlyNote =
    "Note: a ^Z near the end will cut the file short when it is loaded again.";
inline constexpr std::string_view kEndsEarlyPrompt =
    "Enter \"Y\" to save it so, or \"N\" to save the text elsewhere ?  Y/N -> ";
inline constexpr std::string_view kBackupMadeNote =
    "Note: .BAK file created.  You may want to delete the .BAK file";
inline constexpr std::string_view kNoBackupNote = "Note: no .BAK file was made: ";

// The second line after "Error saving file.": where the previous file's
// bytes are; empty when there was no previous file.
std::string previousFileNote(const instance::SaveReport& report);
// The problem a failed save ends the program with: "Error saving file." and
// where the previous file is.
FatalError saveFailure(const instance::SaveReport& report);

// The edited file as the dialogue sees it.
struct DialogueFile {
  bool modified = false;
  // True when the file on the disk is no longer the one that was loaded.
  std::function<bool()> changedOnDisk;
  // Saves, keeping a .BAK when asked, and says what became of the backup
  // and, on failure, of the previous file; 0 when saved.
  std::function<uint16_t(bool makeBackup, instance::SaveReport& report)> save;
  // True when the file the save writes would not load again as the whole
  // text (see EditorInstance::EndsEarlyWhenLoaded).
  std::function<bool()> endsEarlyWhenLoaded;
  // Writes the text to a rescue file instead; gives the line that says
  // where, and false when no file could take it.
  std::function<bool(std::string& line)> keepElsewhere;
  // The form the save writes (the README's words), said after a save.
  std::string savedForm;
  // Over-long lines the editor split on reaching them, which a save writes
  // split: said before the save question.
  int splitLines = 0;
  // The line after the closing line; empty for none (a program that goes on
  // to another file).
  std::string_view signOff = kSignOff;
};

// Runs the exit dialogue from the separator line on row 25 through the
// sign-off: save or not, overwrite a file changed on the disk or keep the
// text elsewhere (asked again while no rescue file can be written), save a
// text that would load again cut short or keep it elsewhere (the same way),
// backup or not. Throws FatalError when saving fails.
void exitDialogue(platform::TextConsole& con, std::string_view fileName, const DialogueFile& file);

// The closing line (the file name in double quotes as typed) and the
// sign-off; the end of every run that reached the editor.
void closingLines(platform::TextConsole& con, std::string_view fileName,
                  std::string_view signOff = kSignOff);

}  // namespace kavrin::frontend
