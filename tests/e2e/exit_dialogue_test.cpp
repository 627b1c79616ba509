// The exit dialogue on the in-memory console: what each answer writes, which
// keys sound the bell, and what is saved.
#include "frontend/exit_dialogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontend/editor_session.h"
#include "platform/text_console.h"
#include "support/memory_console.h"
#include "support/screen_grid.h"

namespace kavrin::frontend {
namespace {

const std::string kHyphens(54, '-');
const std::string kSavePrompt =
    "Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ";
const std::string kBackupPrompt = "Create .BAK (backup file) of original file? Y/N -> ";
const std::string kBakNote(kBackupMadeNote);
const std::string kChanged(kChangedOnDiskNote);
const std::string kOverwrite(kOverwritePrompt);
const std::string kEndsEarly(kEndsEarlyNote);
const std::string kSaveSo(kEndsEarlyPrompt);
const std::string kRescued = "The edited text is in /d/notes.txt.save";
const std::string kNotRescued = "The edited text could not be written to any file";
const std::string kSignOffLine(kSignOff);

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class ExitDialogueTest : public ::testing::Test {
 protected:
  ExitDialogueTest() {
    // What the screen holds when the editor returns: text rows and the help line.
    con.placeCursor(1, 1);
    con.write("Line 3    Col 7   Insert");
    con.placeCursor(1, 2);
    con.write("some edited text");
    paintHelpLine(con);
    con.placeCursor(8, 3);  // wherever the engine left the cursor
  }

  // The file as the dialogue sees it: the save records its backup answer
  // and reports `saveReport`; the rescue file is a fixed name.
  DialogueFile file(bool modified, uint16_t saveResult = 0) {
    DialogueFile f;
    f.modified = modified;
    f.splitLines = splitLines;
    f.changedOnDisk = [this] { return changedOnDisk; };
    f.endsEarlyWhenLoaded = [this] { return endsEarly; };
    f.save = [this, saveResult](bool backup, instance::SaveReport& report) {
      savedWithBackup = backup;
      report = saveReport;
      return saveResult;
    };
    f.keepElsewhere = [this](std::string& line) {
      if (rescueFailures > 0) {
        --rescueFailures;
        line = kNotRescued;
        return false;
      }
      keptElsewhere = true;
      line = kRescued;
      return true;
    };
    return f;
  }
  // Runs the dialogue; keys are those the user types.
  void run(bool modified, std::string_view keys, uint16_t saveResult = 0) {
    mem.type(keys);
    mem.type("Z");  // a key the dialogue must leave unread
    exitDialogue(con, "notes.txt", file(modified, saveResult));
  }

  // The last `n` lines written: the rows above the cursor's (blank) row 25.
  std::vector<std::string> lastLines(size_t n) const {
    std::vector<std::string> out;
    for (int r = 25 - static_cast<int>(n); r < 25; ++r)
      out.push_back(trimmed(mem.screen().rowText(r - 1)));
    return out;
  }

  platform::MemoryConsole mem;
  platform::TextConsole con{mem};
  std::optional<bool> savedWithBackup;
  bool changedOnDisk = false;
  bool endsEarly = false;
  bool keptElsewhere = false;
  int rescueFailures = 0;  // rescue attempts that find no file to write
  int splitLines = 0;      // over-long lines the editor split
  instance::SaveReport saveReport{.hadPrevious = true, .backupMade = true};
};

struct DialogueCase {
  const char* name;
  bool modified;
  const char* keys;
  std::optional<bool> savedWithBackup;  // nothing: not saved
  int bells;
  std::vector<std::string> lines;  // from the hyphen line to the sign-off
  bool changedOnDisk = false;
  const char* noBackup = nullptr;  // the save made no .BAK, for this reason
  bool keptElsewhere = false;      // the text went to the rescue file
  bool endsEarly = false;          // the file would load again cut short
  int splitLines = 0;              // over-long lines the editor split
};

void PrintTo(const DialogueCase& c, std::ostream* os) {
  *os << c.name;
}

class ExitDialogueAnswers : public ExitDialogueTest,
                            public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(ExitDialogueAnswers, WritesTheLinesAndSavesAsAnswered) {
  const DialogueCase& c = GetParam();
  changedOnDisk = c.changedOnDisk;
  endsEarly = c.endsEarly;
  splitLines = c.splitLines;
  if (c.noBackup) saveReport = {.hadPrevious = true, .backupMade = false, .noBackup = c.noBackup};
  run(c.modified, c.keys);
  EXPECT_EQ(keptElsewhere, c.keptElsewhere);
  EXPECT_EQ(lastLines(c.lines.size()), c.lines);
  EXPECT_EQ(trimmed(mem.screen().rowText(24)), "");
  EXPECT_EQ(con.cursorCol(), 1);
  EXPECT_EQ(con.cursorRow(), 25);
  EXPECT_EQ(savedWithBackup, c.savedWithBackup);
  EXPECT_EQ(mem.bells(), c.bells);
  EXPECT_EQ(mem.keysLeft(), 1u) << "the dialogue read keys after its last answer";
}

const DialogueCase kDialogueCases[] = {
    {"Unmodified",
     false,
     "",
     std::nullopt,
     0,
     {kHyphens, "No Changes to \"notes.txt\"", kSignOffLine}},
    {"IgnoreChanges",
     true,
     "n",
     std::nullopt,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "N", "\"notes.txt\"", kSignOffLine}},
    {"SaveWithBackup",
     true,
     "yy",
     true,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "Y", kBakNote,
      "Edited file saved to \"notes.txt\"", kSignOffLine}},
    {"SaveWithoutBackup",
     true,
     "Yn",
     false,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "N",
      "Edited file saved to \"notes.txt\"", kSignOffLine}},
    // x, the 0 and the scan code 48h ('H') of Up, q, blank, Esc: six bells.
    {"OtherKeysRingTheBell",
     true,
     "x<Up>q <Esc>yN",
     false,
     6,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "N",
      "Edited file saved to \"notes.txt\"", kSignOffLine}},
    // Alt-2 is 0 then 79h ('y'); Alt-F7 is 0 then 6Eh ('n'): each rings once
    // for its 0 and answers with its scan code.
    {"ScanCodesReadAsLetters",
     true,
     "<Alt-2><A-F7>",
     false,
     2,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "N",
      "Edited file saved to \"notes.txt\"", kSignOffLine}},
    // Shift-F6 is 0 then 59h ('Y').
    {"ScanCodeOfShiftF6AnswersYes",
     true,
     "<S-F6><S-F6>",
     true,
     2,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "Y", kBakNote,
      "Edited file saved to \"notes.txt\"", kSignOffLine}},
    // The note names the reason when the save could keep no .BAK.
    {"BackupAskedButNoneMade",
     true,
     "yy",
     true,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kBackupPrompt + "Y",
      "Note: no .BAK file was made: notes.BAK is a directory", "Edited file saved to \"notes.txt\"",
      kSignOffLine},
     false,
     "notes.BAK is a directory"},
    // A file changed on the disk since the load: one more question.
    {"ChangedOnDiskOverwritten",
     true,
     "yxyn",
     false,
     1,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kChanged, kOverwrite + "Y",
      kBackupPrompt + "N", "Edited file saved to \"notes.txt\"", kSignOffLine},
     true},
    {"ChangedOnDiskKeptElsewhere",
     true,
     "yn",
     std::nullopt,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kChanged, kOverwrite + "N", kRescued,
      "\"notes.txt\"", kSignOffLine},
     true,
     nullptr,
     true},
    // A text that would load again cut short at a ^Z: saved only when
    // answered so, else kept whole in the rescue file.
    {"EndsEarlySavedAllTheSame",
     true,
     "yyn",
     false,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kEndsEarly, kSaveSo + "Y",
      kBackupPrompt + "N", "Edited file saved to \"notes.txt\"", kSignOffLine},
     false,
     nullptr,
     false,
     true},
    {"EndsEarlyKeptElsewhere",
     true,
     "yn",
     std::nullopt,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "Y", kEndsEarly, kSaveSo + "N", kRescued,
      "\"notes.txt\"", kSignOffLine},
     false,
     nullptr,
     true,
     true},
    // Lines split on loading are named before the question, the save writes
    // them split; no note when nothing is to be saved.
    {"SplitLinesNoted",
     true,
     "yn",
     false,
     0,
     {kHyphens, "Note: File was modified.", "Note: 2 lines longer than 248 columns were split",
      kSavePrompt + "Y", kBackupPrompt + "N", "Edited file saved to \"notes.txt\"", kSignOffLine},
     false,
     nullptr,
     false,
     false,
     2},
    {"OneSplitLineNoted",
     true,
     "n",
     std::nullopt,
     0,
     {kHyphens, "Note: File was modified.", "Note: 1 line longer than 248 columns was split",
      kSavePrompt + "N", "\"notes.txt\"", kSignOffLine},
     false,
     nullptr,
     false,
     false,
     1},
    {"SplitLinesUnmodified",
     false,
     "",
     std::nullopt,
     0,
     {kHyphens, "No Changes to \"notes.txt\"", kSignOffLine},
     false,
     nullptr,
     false,
     false,
     3},
    // Changes ignored: whether the file changed is of no concern.
    {"ChangedOnDiskChangesIgnored",
     true,
     "n",
     std::nullopt,
     0,
     {kHyphens, "Note: File was modified.", kSavePrompt + "N", "\"notes.txt\"", kSignOffLine},
     true},
};

INSTANTIATE_TEST_SUITE_P(, ExitDialogueAnswers, ::testing::ValuesIn(kDialogueCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ExitDialogueTest, HyphensAndSignOffInNormalDialogueInHigh) {
  run(true, "yy");
  // Rows 18..24 hold the seven lines; the help line is gone from the screen.
  // The attributes of the seven lines as far as each reaches at least: N
  // normal (the hyphens, the sign-off), H high (the dialogue).
  const std::string attrs = std::string(54, 'N') + "\n" + std::string(24, 'H') + "\n" +
                            std::string(24, 'H') + "\n" + std::string(24, 'H') + "\n" +
                            std::string(24, 'H') + "\n" + std::string(24, 'H') + "\n" +
                            std::string(40, 'N');
  EXPECT_EQ(testing::attrRowsLike(mem.screen(), 17, attrs, {{{0x07, 'N'}, {0x0F, 'H'}}, '?'}),
            attrs);
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(trimmed(mem.screen().rowText(r - 1)).find("KAVRIN: \x18"), std::string::npos);
}

TEST_F(ExitDialogueTest, FailedSaveEndsBeforeTheBackupNote) {
  mem.type("yy");
  EXPECT_THROW(exitDialogue(con, "notes.txt", file(true, 2)), FatalError);
  EXPECT_EQ(lastLines(1), std::vector<std::string>{kBackupPrompt + "Y"});
  EXPECT_EQ(con.attr(), 0x0F) << "the fatal message is written in the dialogue's attribute";
}

// A failed save says where the previous file's bytes are.
// With no rescue file to be had, N would lose the text: the question comes
// again until the text is kept somewhere.
TEST_F(ExitDialogueTest, ChangedOnDiskAsksAgainWhileNoRescueFileCanBeWritten) {
  changedOnDisk = true;
  rescueFailures = 2;
  run(true, "ynnn");
  EXPECT_EQ(lastLines(10),
            (std::vector<std::string>{kSavePrompt + "Y", kChanged, kOverwrite + "N", kNotRescued,
                                      kOverwrite + "N", kNotRescued, kOverwrite + "N", kRescued,
                                      "\"notes.txt\"", kSignOffLine}));
  EXPECT_TRUE(keptElsewhere);
  EXPECT_EQ(savedWithBackup, std::nullopt);
}

TEST_F(ExitDialogueTest, FailedSaveNamesWhereThePreviousFileIs) {
  const struct {
    instance::SaveReport report;
    std::string note;
  } cases[] = {
      {{.hadPrevious = true}, "The previous version of the file is unchanged."},
      {{.hadPrevious = true, .previousAt = "/d/notes.BAK"},
       "The previous version of the file is in /d/notes.BAK"},
      {{.hadPrevious = false}, ""},
  };
  for (const auto& c : cases) {
    saveReport = c.report;
    mem.type("yn");
    try {
      exitDialogue(con, "notes.txt", file(true, 2));
      ADD_FAILURE() << "no FatalError";
    } catch (const FatalError& e) {
      EXPECT_STREQ(e.what(), "Error saving file.");
      EXPECT_EQ(e.note, c.note);
    }
  }
}

TEST_F(ExitDialogueTest, ClosingLineShowsTheNameAsTyped) {
  mem.type("n");
  exitDialogue(con, "../Odd Name.", file(true));
  EXPECT_EQ(lastLines(2)[0], "\"../Odd Name.\"");
}

}  // namespace
}  // namespace kavrin::frontend
