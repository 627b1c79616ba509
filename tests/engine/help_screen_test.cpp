// The help screen: the keys as the tables bind them, grouped, scrolled in a
// window of any height, the caller's own keys, and the way back to a text,
// cursor, block, modes and screen left exactly as they were.
#include "engine/loop/help_screen.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/command_numbers.h"
#include "engine/loop/command_table.h"
#include "engine/loop/key_chart.h"
#include "platform/pc_screen.h"
#include "support/editor_fixture.h"
#include "support/rebound_keys.h"

namespace kavrin::engine {
namespace {

using testing::crlf;
using testing::EditorFixture;

// Every cell of the screen and the cursor.
struct Snapshot {
  std::vector<platform::Cell> cells;
  int col = -1, row = -1;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const EditorFixture& f) {
  Snapshot s;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) s.cells.push_back(f.console.screen().at(c, r));
  s.col = f.cursorCol();
  s.row = f.cursorRow();
  return s;
}

// A text longer than the window, so that the view is scrolled.
std::string longText() {
  std::string t;
  for (int i = 1; i <= 60; ++i) t += "line " + std::to_string(i) + "\tend\n";
  return crlf(t);
}

// The tables as the program holds them now.
KeyTables ownTables() {
  return *readKeyTables(installationArea.data());
}

std::vector<std::string> entryTexts(const std::vector<HelpLine>& lines) {
  std::vector<std::string> out;
  for (const HelpLine& l : lines)
    if (l.kind == HelpLine::kEntry) out.push_back(l.text);
  return out;
}

bool listed(const std::vector<HelpLine>& lines, const std::string& start) {
  for (const HelpLine& l : lines)
    if (l.kind == HelpLine::kEntry && l.text.starts_with(start)) return true;
  return false;
}

struct WayBack {
  const char* open;
  const char* close;
};

// The screen, the text, the cursor, the block and the modes are as before,
// whichever Help key opened the screen and whether Esc or Help closed it.
TEST(HelpScreen, GoesBackToEverythingAsItWas) {
  for (const WayBack& way : {WayBack{"<F1>", "<Esc>"}, WayBack{"<F1>", "<F1>"},
                             WayBack{"<Alt-H>", "<Esc>"}, WayBack{"<Alt-H>", "<F1>"}}) {
    SCOPED_TRACE(std::string(way.open) + " then " + way.close);
    EditorFixture f;
    f.load(longText(), mode::kInsert | mode::kAutoIndent | mode::kTabMode);
    // Down into the text, a block shown over two lines, the cursor on a
    // scrolled line in the middle of a word, and a line being edited.
    f.console.type("^QC^QR");
    for (int i = 0; i < 40; ++i) f.console.type("<Down>");
    f.console.type("<Right><Right>^KB<Down><Right>^KKXY<Left>");
    Snapshot before, during, after;
    Workspace saved{};
    std::string textBefore;
    f.console.then([&] {
      before = snapshot(f);
      saved = f.ws();
    });
    f.console.type(way.open);
    f.console.then([&] { during = snapshot(f); });
    f.console.type(way.close);
    f.console.then([&] {
      after = snapshot(f);
      Workspace& w = f.ws();
      EXPECT_EQ(w.modeFlags(), saved.modeFlags());
      EXPECT_EQ(w.lineStart, saved.lineStart);
      EXPECT_EQ(w.cursorPtr, saved.cursorPtr);
      EXPECT_EQ(w.topLine, saved.topLine);
      EXPECT_EQ(w.textEnd(), saved.textEnd());
      EXPECT_EQ(w.params.blockBegin, saved.params.blockBegin);
      EXPECT_EQ(w.params.blockEnd, saved.params.blockEnd);
      EXPECT_EQ(w.params.modified, saved.params.modified);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.lineBuffer), kLineBufferSize),
                std::string(reinterpret_cast<const char*>(saved.lineBuffer), kLineBufferSize));
    });
    f.run("");
    EXPECT_NE(during, before) << "the help was shown";
    EXPECT_EQ(after, before);
    EXPECT_NE(f.text().find("linXYe 42\tend"), std::string::npos);
  }
}

// Text pasted while the help is shown ends the help and goes into the text
// whole, its line breaks, TAB and control byte as any paste's.
TEST(HelpScreen, APasteOverItEndsItAndLosesNothing) {
  EditorFixture f;
  f.load("zz\r\n", mode::kInsert);
  f.console.type("<F1>");
  f.console.paste(
      "ab\tc\nd\x01"
      "e\n");
  f.console.type("X");
  f.run("");
  EXPECT_EQ(f.text(),
            "ab\tc\r\nd\x01"
            "e\r\nXzz\r\n");
  EXPECT_EQ(f.ws().ownScreen, nullptr) << "the help was left";
}

TEST(HelpScreen, NamesTheCommandsWithTheirKeysAndHowToLeave) {
  EditorFixture f;
  f.load("text\n");
  f.console.type("<F1>");
  f.console.then([&] {
    const std::string top = f.rows(0, 0);
    EXPECT_NE(top.find("Esc or F1: back to the text"), std::string::npos) << top;
    EXPECT_NE(top.find("PgUp PgDn Up Down: scroll"), std::string::npos) << top;
    EXPECT_EQ(f.rows(1, 1), "Help and leaving");
    std::string quit = chartLine(ownTables(), kQuit);
    quit.resize(45, ' ');
    EXPECT_EQ(f.rows(3, 3), quit + "leave; asks whether to save");
    EXPECT_EQ(f.attrs(1, 2, 3), "SSS\n...");
    const std::string bottom = f.rows(23, 23);
    EXPECT_TRUE(bottom.starts_with("File form: LF line ends, UTF-8")) << bottom;
    EXPECT_TRUE(bottom.ends_with("lines 1-22 of " +
                                 std::to_string(helpLines(ownTables(), nullptr, nullptr).size())))
        << bottom;
  });
  f.console.type("<Esc>");
  f.run("");
}

// However few rows the window has, paging down shows every line once and
// stops with the last line on the last row; paging up comes back to the top.
TEST(HelpScreen, ScrollsThroughEveryLineInAWindowOfAnyHeight) {
  for (int lastRow : {6, 12, 24}) {
    SCOPED_TRACE(lastRow);
    EditorFixture f;
    f.winY2 = static_cast<uint8_t>(lastRow);
    f.load("text\r\n");
    const std::vector<HelpLine> lines = helpLines(ownTables(), nullptr, nullptr);
    const int listRows = lastRow - 2;  // window rows 1 to winRows - 1
    std::vector<std::string> seen;
    auto look = [&] {
      for (int r = 1; r <= listRows; ++r) seen.push_back(f.rows(r, r));
    };
    f.console.type("<F1>");
    f.console.then(look);
    const int pages = (static_cast<int>(lines.size()) + listRows - 1) / listRows;
    for (int p = 1; p < pages; ++p) {
      f.console.type("<PgDn>");
      f.console.then(look);
    }
    std::string lastShown, afterDown, afterUp, topAgain;
    f.console.type("<PgDn>");
    f.console.then([&] { lastShown = f.rows(listRows, listRows); });
    f.console.type("^QR<Down>");
    f.console.then([&] { afterDown = f.rows(1, 1); });
    f.console.type("<Up>");
    f.console.then([&] { afterUp = f.rows(1, 1); });
    for (int p = 0; p < pages; ++p) f.console.type("<PgUp>");
    f.console.then([&] { topAgain = f.rows(1, 1); });
    f.console.type("<Esc>");
    f.run("");

    // The pages overlap only on the last one, which ends with the last line.
    std::set<std::string> wanted, shown(seen.begin(), seen.end());
    for (const HelpLine& l : lines) wanted.insert(l.text);
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(seen.back(), lines.back().text);
    EXPECT_EQ(lastShown, lines.back().text) << "paging stops at the end";
    EXPECT_EQ(afterDown, lines[1].text);
    EXPECT_EQ(afterUp, lines[0].text);
    EXPECT_EQ(topAgain, lines[0].text);
  }
}

TEST(HelpScreen, ListsEveryCommandThatHasAKeyOnceAndTheUnassignedNever) {
  const std::vector<std::string> entries = entryTexts(helpLines(ownTables(), nullptr, nullptr));
  for (int n = 0; n < kCommandCount; ++n) {
    if (n == kNextError || n == kPrevError) continue;  // the error list's host lists them
    const std::string line = chartLine(ownTables(), n);
    int found = 0;
    for (const std::string& e : entries) found += e.starts_with(line + " ") ? 1 : 0;
    EXPECT_EQ(found, isUnassigned(n) ? 0 : 1) << commandName(n);
  }
}

// kavrin-make gives an error list and F10 of its own: its group lists the
// error keys and F10 named from its exit-key table.
TEST(HelpScreen, TheCallersGroupListsTheErrorKeysAndItsExitKeys) {
  const uint8_t exitKeys[] = {2, 0x00, 0x44, 1, 0x1C, 0};
  const HostKey hostKeys[] = {{"SaveAndNextFile", "save, on to the next"},
                              {"Other", "something else"}};
  const HelpPage page{.program = "host 1.0",
                      .hostTitle = "host",
                      .exitKeys = hostKeys,
                      .exitKeyCount = 2,
                      .errorKeys = true};
  const std::vector<HelpLine> lines = helpLines(ownTables(), &page, exitKeys);
  EXPECT_TRUE(listed(lines, chartLine(ownTables(), kNextError) + " "));
  EXPECT_TRUE(listed(lines, chartLine(ownTables(), kPrevError) + " "));
  EXPECT_TRUE(listed(lines, chartLine("SaveAndNextFile", {2, {0x00, 0x44}}, {})));
  EXPECT_TRUE(listed(lines, "SaveAndNextFile    F10          "));
  EXPECT_TRUE(listed(lines, "Other              ^\\"));
  EXPECT_EQ(lines[lines.size() - 5].text, "host");

  const std::vector<HelpLine> plain = helpLines(ownTables(), nullptr, nullptr);
  EXPECT_FALSE(listed(plain, "NextError"));
  EXPECT_FALSE(listed(plain, "PrevError"));
}

// The caller's exit keys do not end a run from under the help screen.
TEST(HelpScreen, ExitKeysWaitUntilTheTextIsBack) {
  const uint8_t exitKeys[] = {2, 0x00, 0x44, 0};
  EditorFixture f;
  f.exitKeys = exitKeys;
  f.load("text\r\n");
  EXPECT_EQ(f.run("<F1><F10><Esc>", true), -1) << "F10 did nothing; ^K^D ended the run";
  EditorFixture g;
  g.exitKeys = exitKeys;
  g.load("text\r\n");
  EXPECT_EQ(g.run("<F1><Esc><F10>", false), 0);
}

// With keys rebound, the help opens and closes on Help's new key, names it,
// and lists every command with its keys as bound now.
TEST(HelpScreen, ShowsTheKeysAsTheTablesBindThem) {
  testing::ReboundKeys keys;
  keys.primary(kHelp, "F2").secondary(kHelp, "-").primary(kQuit, "F10").primary(kPageDown, "F5");
  EditorFixture f;
  f.load("text\r\n");
  std::string whileF1;
  f.console.type("<F1>");
  f.console.then([&] { whileF1 = f.rows(0, 0); });
  f.console.type("<F2>");
  f.console.then([&] {
    const std::string top = f.rows(0, 0);
    EXPECT_NE(top.find("Esc or F2: back to the text"), std::string::npos) << top;
    EXPECT_NE(top.find("PgUp F5 Up Down: scroll"), std::string::npos) << top;
  });
  std::vector<std::string> seen;
  for (int p = 0; p < 4; ++p) {
    f.console.then([&] {
      for (int r = 1; r <= 22; ++r) seen.push_back(f.rows(r, r));
    });
    f.console.type("<F5>");
  }
  f.console.type("<F2>");
  f.run("");
  EXPECT_EQ(whileF1.find("Esc or"), std::string::npos) << "F1 no longer opens it";
  bool quitShown = false;
  for (const std::string& line : seen)
    quitShown |= line.starts_with("Quit               F10          ^K^D");
  EXPECT_TRUE(quitShown);
}

}  // namespace
}  // namespace kavrin::engine
