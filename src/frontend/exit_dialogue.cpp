/*
 * Asks what to do with the text once editing is over, and prints the lines that end the run.
 * exitDialogue drives it: each question goes through askYesNo, which waits in readYesNo, and the
 * file itself is reached only through the callbacks of DialogueFile. A refused save sends the text
 * elsewhere through keepElsewhere, while a failed one leaves by a FatalError that the caller must
 * catch. Text written without a line end is completed by closingLines, which puts the quoted file
 * name behind it.
 */
#include "frontend/exit_dialogue.h"

namespace kavrin::frontend {

namespace {

// Said before the save question when the editor split `count` over-long
// lines on reaching them: the save writes them split.
std::string splitLinesNote(int count) {
  // A count of 1 gives "Note: 1 line longer than 248 columns was split", a count of 3 "Note: 3
  // lines longer than 248 columns were split".
  return "Note: " + std::to_string(count) + (count == 1 ? " line" : " lines") +
         " longer than 248 columns " + (count == 1 ? "was" : "were") + " split";
}

}  // namespace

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

char askYesNo(platform::TextConsole& con, std::string_view question) {
  con.write(question);
  con.setResizeListener([&con, question] {
    con.lineEnd();
    con.write(question);
  });
  // The listener holds a reference to the console and a view of the question, so it must not
  // outlive this call. The destructor removes it also when the wait for a key ends by an
  // exception.
  struct Quiet {
    platform::TextConsole& con;
    ~Quiet() { con.setResizeListener({}); }
  } quiet{con};
  return readYesNo(con);
}

void closingLines(platform::TextConsole& con, std::string_view fileName, std::string_view signOff) {
  con.writeChar('"');
  con.writeName(fileName);
  con.writeChar('"');
  con.lineEnd();
  con.selectNormal();
  if (!signOff.empty()) con.writeLine(signOff);
}

std::string previousFileNote(const instance::SaveReport& report) {
  // An empty note makes runGuarded leave out the second line.
  if (!report.hadPrevious) return {};
  if (report.previousAt.empty()) return "The previous version of the file is unchanged.";
  return "The previous version of the file is in " + report.previousAt;
}

FatalError saveFailure(const instance::SaveReport& report) {
  return FatalError("Error saving file.", previousFileNote(report));
}

void exitDialogue(platform::TextConsole& con, std::string_view fileName, const DialogueFile& file) {
  con.selectNormal();
  con.placeCursor(1, con.rows());
  con.clearToEndOfLine();
  con.writeLine(std::string(54, '-'));
  con.selectHigh();
  if (!file.modified) {
    con.write("No Changes to ");
    closingLines(con, fileName, file.signOff);
    return;
  }
  con.writeLine("Note: File was modified.");
  if (file.splitLines > 0) con.writeLine(splitLinesNote(file.splitLines));
  if (askYesNo(con, "Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ") == 'Y') {
    // A note and its question: Y goes on to the save; N keeps the text in a
    // rescue file instead, asked again while none can be written. False when
    // the text went elsewhere.
    auto saveAllTheSame = [&](std::string_view note, std::string_view prompt) {
      con.writeLine(note);
      for (;;) {
        if (askYesNo(con, prompt) == 'Y') return true;
        std::string where;
        // When no rescue file takes the text, `where` still says why or where, and only the prompt
        // is repeated, so Y remains a way out.
        const bool kept = file.keepElsewhere(where);
        con.writeLine(where);
        if (kept) return false;
      }
    };
    // A callback that is not set skips its question. Y to the first question still leads to the
    // second check; N to either ends the dialogue with nothing saved over the file.
    if ((file.changedOnDisk && file.changedOnDisk() &&
         !saveAllTheSame(kChangedOnDiskNote, kOverwritePrompt)) ||
        (file.endsEarlyWhenLoaded && file.endsEarlyWhenLoaded() &&
         !saveAllTheSame(kEndsEarlyNote, kEndsEarlyPrompt))) {
      closingLines(con, fileName, file.signOff);
      return;
    }
    const bool backup = askYesNo(con, "Create .BAK (backup file) of original file? Y/N -> ") == 'Y';
    instance::SaveReport report;
    // Thrown before any line that reports success; runGuarded then tries to keep the unsaved text.
    if (file.save(backup, report) != 0) throw saveFailure(report);
    if (backup) {
      if (report.backupMade)
        con.writeLine(kBackupMadeNote);
      else
        con.writeLine(std::string(kNoBackupNote) + report.noBackup);
    }
    if (!file.savedForm.empty()) con.writeLine("File form: " + file.savedForm);
    con.write("Edited file saved to ");
  }
  // Also reached after N to the save question, where the quoted name stands alone on its line.
  closingLines(con, fileName, file.signOff);
}

}  // namespace kavrin::frontend
