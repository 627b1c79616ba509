// Every default key of the command table, as each of four terminal types
// sends it, reaches the editor as its PC key: checked by what the key does on
// the real program's screen. The bytes come from the terminals' terminfo
// entries (see key_bytes.h); the Linux console has no Ctrl forms of the
// cursor and editing keys and sends the plain key's bytes, so there a Ctrl
// key does what the plain key does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/key_bytes.h"
#include "support/pty_session.h"
#include "support/screen_texts.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

// "one two", then L02 .. L60.
std::string sixtyLines() {
  std::string text = "one two\r\n";
  for (int i = 2; i <= 60; ++i)
    text += "L" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\r\n";
  return text;
}

// What a key must do: the screen after `setup` (control keys only, alike on
// every terminal), the key and `after`.
struct Effect {
  int row = 0;         // a screen row to check (0: none)
  std::string text;    // its text
  int line = 0;        // the status row's line number (0: not checked)
  int col = 0;         // and column
  bool insert = true;  // "Insert" on the status row
  int blockFrom = 0;   // columns of row 2 shown as the block (0: none)
  int blockTo = 0;
  std::string status;  // text the status row must start with instead ("": the usual)
};

struct KeyCase {
  const char* key;  // the key in key notation
  const char* setup;
  const char* after;
  Effect effect;
  std::optional<Effect> onLinux;  // where the Linux console sends another key's bytes
  const char* shownFirst = "";    // text to wait for before the key is sent
};

const KeyCase kKeyCases[] = {
    {"<Left>", "^Q^D", "X", {.row = 2, .text = "one twXo", .line = 1, .col = 8}},
    {"<Right>", "", "X", {.row = 2, .text = "oXne two", .line = 1, .col = 3}},
    {"<Up>", "^X", "X", {.row = 2, .text = "Xone two", .line = 1, .col = 2}},
    {"<Down>", "", "X", {.row = 3, .text = "XL02", .line = 2, .col = 2}},
    {"<Home>", "^Q^D", "X", {.row = 2, .text = "Xone two", .line = 1, .col = 2}},
    {"<End>", "", "X", {.row = 2, .text = "one twoX", .line = 1, .col = 9}},
    {"<PgDn>", "", "X", {.row = 2, .text = "XL23", .line = 23, .col = 2}},
    {"<PgUp>", "^C^C", "X", {.row = 2, .text = "XL23", .line = 23, .col = 2}},
    {"<C-Left>",
     "^Q^D",
     "X",
     {.row = 2, .text = "one Xtwo", .line = 1, .col = 6},
     Effect{.row = 2, .text = "one twXo", .line = 1, .col = 8}},
    {"<C-Right>",
     "",
     "X",
     {.row = 2, .text = "one Xtwo", .line = 1, .col = 6},
     Effect{.row = 2, .text = "oXne two", .line = 1, .col = 3}},
    {"<C-Home>",
     "^X^X^X^D",
     "X",
     {.row = 2, .text = "oXne two", .line = 1, .col = 3},
     Effect{.row = 5, .text = "XL04", .line = 4, .col = 2}},
    // The lowest cursor row is the window's last row but one.
    {"<C-End>",
     "",
     "X",
     {.row = 23, .text = "XL22", .line = 22, .col = 2},
     Effect{.row = 2, .text = "one twoX", .line = 1, .col = 9}},
    {"<C-PgUp>",
     "^C^X^D",
     "X",
     {.row = 2, .text = "Xone two", .line = 1, .col = 2},
     Effect{.row = 3, .text = "LX02", .line = 2, .col = 3}},
    {"<C-PgDn>",
     "",
     "X",
     {.line = 61, .col = 2},
     Effect{.row = 2, .text = "XL23", .line = 23, .col = 2}},
    {"<Ins>", "", "X", {.row = 2, .text = "Xne two", .line = 1, .col = 2, .insert = false}},
    {"<Del>", "", "", {.row = 2, .text = "ne two", .line = 1, .col = 1}},
    {"<BS>", "^Q^D", "", {.row = 2, .text = "one tw", .line = 1, .col = 7}},
    {"^H", "^Q^D", "", {.row = 2, .text = "one tw", .line = 1, .col = 7}},
    {"<F7>", "^D^D^D^D", "^D^D^D^K^K", {.row = 2, .text = "one two", .blockFrom = 5, .blockTo = 7}},
    {"<F8>", "^D^D^D^D^K^B^D^D^D", "", {.row = 2, .text = "one two", .blockFrom = 5, .blockTo = 7}},
    {"<Alt-X>", "", "", {.status = "*** No Errors Found. Press <ESC>"}},
    {"<Alt-E>", "", "", {.status = "*** No Errors Found. Press <ESC>"}},
    // The cursor keys as a terminal sends them in its normal cursor-key mode,
    // which the program leaves on (terminfo gives the application mode's).
    {"<x1B>[A", "^X", "X", {.row = 2, .text = "Xone two", .line = 1, .col = 2}},
    {"<x1B>[B", "", "X", {.row = 3, .text = "XL02", .line = 2, .col = 2}},
    {"<x1B>[C", "", "X", {.row = 2, .text = "oXne two", .line = 1, .col = 3}},
    {"<x1B>[D", "^Q^D", "X", {.row = 2, .text = "one twXo", .line = 1, .col = 8}},
    {"<x1B>[H", "^Q^D", "X", {.row = 2, .text = "Xone two", .line = 1, .col = 2}},
    {"<x1B>[F", "", "X", {.row = 2, .text = "one twoX", .line = 1, .col = 9}},
    // Esc alone answers the message that waits for it.
    {"<Esc>", "<Alt-X>", "", {.line = 1, .col = 1}, std::nullopt, "*** No Errors Found"},
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.key;
}

struct Status {
  int line = -1, col = -1;
  bool insert = false;
};

// The number after `label` and blanks; -1 when there is none.
int numberAfter(const std::string& row, std::string_view label) {
  size_t at = row.find(label);
  if (at == std::string::npos) return -1;
  at += label.size();
  while (at < row.size() && row[at] == ' ') ++at;
  int n = -1;
  for (; at < row.size() && std::isdigit(static_cast<unsigned char>(row[at])); ++at)
    n = (n < 0 ? 0 : n * 10) + (row[at] - '0');
  return n;
}

Status parseStatus(const std::string& row) {
  return {numberAfter(row, "Line"), numberAfter(row, "Col"),
          row.find("Insert") != std::string::npos};
}

bool shows(const PtySession& s, const Effect& e) {
  const std::string status = s.row(1);
  if (!e.status.empty()) return status.rfind(e.status, 0) == 0;
  const Status st = parseStatus(status);
  if (e.line && (st.line != e.line || st.col != e.col)) return false;
  if (st.insert != e.insert) return false;
  if (e.row && s.row(e.row) != e.text) return false;
  if (e.blockFrom) {
    const Rgb text = s.cell(1, 2).fg;
    for (int c = 1; c <= 7; ++c) {
      const bool inBlock = c >= e.blockFrom && c <= e.blockTo;
      if ((s.cell(c, 2).fg != text) != inBlock) return false;
    }
  }
  return true;
}

using Param = std::tuple<std::string_view, KeyCase>;

class TerminalKeys : public ::testing::TestWithParam<Param> {};

TEST_P(TerminalKeys, ReachTheEditorAsThePcKey) {
  const auto& [term, c] = GetParam();
  TempDir dir;
  dir.write("notes.txt", sixtyLines());
  PtySession s({.program = KAVRIN_BINARY,
                .args = {"notes.txt"},
                .cwd = dir.path(),
                .term = std::string(term)});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine && s.row(2) == "one two"; }))
      << s.dump();
  s.sendKeys(c.setup);
  ASSERT_TRUE(s.waitForText(c.shownFirst)) << s.dump();
  s.send(terminalBytes(c.key, term));
  s.sendKeys(c.after);
  const Effect& want = term == "linux" && c.onLinux ? *c.onLinux : c.effect;
  EXPECT_TRUE(s.waitUntil([&] { return shows(s, want); }))
      << c.key << " sent as " << ::testing::PrintToString(terminalBytes(c.key, term)) << "\n"
      << s.dump();
}

std::string caseName(const ::testing::TestParamInfo<Param>& info) {
  std::string name(std::get<0>(info.param));
  name += "_";
  std::string_view key = std::get<1>(info.param).key;
  if (key.starts_with("<x1B>[")) name += "Csi";
  for (char ch : key.substr(key.starts_with("<x1B>") ? 5 : 0)) {
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
    if (ch == '^') name += "Ctrl";
  }
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(, TerminalKeys,
                         ::testing::Combine(::testing::ValuesIn(kKnownTerminals),
                                            ::testing::ValuesIn(kKeyCases)),
                         caseName);

// A whole editing session typed with each terminal's own key bytes, through
// the exit dialogue to the saved file.
class TerminalSessions : public ::testing::TestWithParam<std::string_view> {};

TEST_P(TerminalSessions, EndWithTheExactSavedBytes) {
  const std::string term(GetParam());
  TempDir dir;
  dir.write("notes.txt", "alpha beta\r\ngamma\r\n");
  PtySession s({.program = KAVRIN_BINARY, .args = {"notes.txt"}, .cwd = dir.path(), .term = term});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(25) == kHelpLine && s.row(2) == "alpha beta"; }))
      << s.dump();
  s.sendKeys("<End> delta<Home><Del><Ins>A<Ins>");
  s.sendKeys("<Down><End>!<Enter>new lineXY<BS>^H");
  s.sendKeys("<Up><Home><Right><Right><Right><Right><Right><Right>-");
  s.sendKeys("<PgUp><Home>#<PgDn><Home>end");
  ASSERT_TRUE(s.waitUntil([&] {
    const Status st = parseStatus(s.row(1));
    return st.line == 4 && st.col == 4;
  })) << s.dump();
  s.sendKeys("^K^D");
  ASSERT_TRUE(s.waitForText(kSavePrompt)) << s.dump();
  s.sendKeys("yy");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
  EXPECT_EQ(dir.read("notes.txt"), "#Apha beta delta\r\ngamma!-\r\nnew line\r\nend");
  EXPECT_EQ(dir.read("notes.BAK"), "alpha beta\r\ngamma\r\n");
}

INSTANTIATE_TEST_SUITE_P(, TerminalSessions, ::testing::ValuesIn(kKnownTerminals),
                         [](const auto& test) {
                           std::string name(test.param);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
}  // namespace kavrin::testing
