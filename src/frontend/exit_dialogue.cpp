#include "frontend/exit_dialogue.h"

namespace kavrin::frontend {

char readYesNo(platform::TextConsole& con) {
  for (;;) {
    uint8_t c = con.readKey();
    if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    if (c == 'Y' || c == 'N') {
      con.writeChar(c);
      con.lineEnd();
      return static_cast<char>(c);
    }
    con.writeChar(7);
  }
}

void closingLines(platform::TextConsole& con, std::string_view fileName) {
  con.writeChar('"');
  con.write(fileName);
  con.writeChar('"');
  con.lineEnd();
  con.selectNormal();
  con.writeLine(kSignOff);
}

void exitDialogue(platform::TextConsole& con, std::string_view fileName, bool modified,
                  const std::function<uint16_t(bool makeBackup)>& save,
                  std::string_view savedForm) {
  con.selectNormal();
  con.placeCursor(1, 25);
  con.clearToEndOfLine();
  con.writeLine(std::string(54, '-'));
  con.selectHigh();
  if (!modified) {
    con.write("No Changes to ");
  } else {
    con.writeLine("Note: File was modified.");
    con.write("Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ");
    if (readYesNo(con) == 'Y') {
      con.write("Create .BAK (backup file) of original file? Y/N -> ");
      const bool backup = readYesNo(con) == 'Y';
      if (save(backup) != 0) throw FatalError("Error saving file.");
      if (backup) con.writeLine("Note: .BAK file created.  You may want to delete the .BAK file");
      if (!savedForm.empty()) con.writeLine("File form: " + std::string(savedForm));
      con.write("Edited file saved to ");
    }
  }
  closingLines(con, fileName);
}

}  // namespace kavrin::frontend
