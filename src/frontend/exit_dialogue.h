// The questions after the editor run: save the changes or not, keep a .BAK
// copy or not, then the closing line that names the file and the sign-off.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/text_console.h"

namespace kavrin::frontend {

// A problem that ends the program: its message is written as one line at the
// cursor in the current attribute and the program ends with exit code 1.
struct FatalError : std::runtime_error {
  explicit FatalError(const std::string& message) : std::runtime_error(message) {}
};

// The last line the program writes, in the normal attribute.
inline constexpr std::string_view kSignOff = "KAVRIN: kavrin text editor, signing off.";

// Reads keys until one is y or n in either case, sounding the bell for every
// other key (an extended key counts as its 0 and its scan code); writes the
// answer as a capital and ends the line. Gives 'Y' or 'N'.
char readYesNo(platform::TextConsole& con);

// Runs the exit dialogue from the separator line on row 25 through the
// sign-off. `save` is called with the backup answer and gives 0 when the file
// was saved; `savedForm` names the form it writes (the README's words), said
// after a save. Throws FatalError when saving fails.
void exitDialogue(platform::TextConsole& con, std::string_view fileName, bool modified,
                  const std::function<uint16_t(bool makeBackup)>& save,
                  std::string_view savedForm = {});

// The closing line (the file name in double quotes as typed) and the
// sign-off; the end of every run that reached the editor.
void closingLines(platform::TextConsole& con, std::string_view fileName);

}  // namespace kavrin::frontend
