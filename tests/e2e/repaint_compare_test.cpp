// The screen the terminal shows after many keys, drawn bit by bit as the
// editor went (scrolled regions, shifted rows, erased tails, moved
// cursors), against the same screen painted from nothing: after a stop and a
// continue the program repaints every cell. Any cell the incremental output
// got wrong shows as a difference. At the smallest size, a middle one and a
// large one.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

// What a user sees in a cell: its text, and its colours (only the
// background for a blank).
std::string look(const TermCell& c) {
  std::ostringstream s;
  const bool blank = c.text == " ";
  s << c.text << '/' << int(c.bg.r) << ',' << int(c.bg.g) << ',' << int(c.bg.b);
  if (!blank) s << '/' << int(c.fg.r) << ',' << int(c.fg.g) << ',' << int(c.fg.b) << c.bold;
  return s.str();
}

struct Snapshot {
  std::vector<std::string> cells;
  int cursorCol = 0, cursorRow = 0;
};

Snapshot snapshot(const PtySession& s) {
  Snapshot shot;
  for (int r = 1; r <= s.rows(); ++r)
    for (int c = 1; c <= s.cols(); ++c) shot.cells.push_back(look(s.cell(c, r)));
  shot.cursorCol = s.cursorCol();
  shot.cursorRow = s.cursorRow();
  return shot;
}

// Reads output until none has come for a while: the program is idle.
void settle(PtySession& s) {
  size_t seen = s.output().size();
  for (int quiet = 0; quiet < 3;) {
    s.waitUntil([] { return false; }, std::chrono::milliseconds(100));
    quiet = s.output().size() == seen ? quiet + 1 : 0;
    seen = s.output().size();
  }
}

std::string sampleText() {
  std::mt19937 rng(7);
  std::string text;
  for (int i = 1; i <= 300; ++i) {
    std::string line = std::to_string(i) + ":";
    const int words = static_cast<int>(rng() % 30);
    for (int k = 0; k < words; ++k)
      line += (rng() % 5 == 0 ? "\tword" : " word") + std::to_string(k);
    text += line + "\r\n";
  }
  return text;
}

struct Size {
  int cols, rows;
};

class RepaintCompare : public ::testing::TestWithParam<Size> {};

TEST_P(RepaintCompare, TheIncrementalScreenIsTheRepaintedOne) {
  const Size size = GetParam();
  TempDir dir;
  dir.write("notes.txt", sampleText());
  PtySession s({.program = KAVRIN_BINARY,
                .args = {"notes.txt"},
                .cwd = dir.path(),
                .cols = size.cols,
                .rows = size.rows,
                .jobControl = true});
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line 1") != std::string::npos; }))
      << s.dump();
  const char* const keys[] = {"a",      "Z",      " ",      "<Enter>", "<BS>",    "<Del>",
                              "<Up>",   "<Down>", "<Left>", "<Right>", "<PgDn>",  "<PgUp>",
                              "<Home>", "<End>",  "^Y",     "^N",      "^T",      "<F7>",
                              "<F8>",   "^K^H",   "^K^C",   "^W",      "^Z",      "<C-Right>",
                              "<Tab>",  "<Down>", "<Down>", "<End>",   "<C-PgDn>"};
  std::mt19937 rng(static_cast<unsigned>(size.cols * 1000 + size.rows));
  for (int burst = 0; burst < 40; ++burst) {
    std::string typed;
    for (int k = 0; k < 12; ++k) typed += keys[rng() % std::size(keys)];
    s.sendKeys(typed);
    s.readSome();  // some output read in the middle of the burst, some after
  }
  settle(s);
  const Snapshot incremental = snapshot(s);
  ASSERT_TRUE(s.suspend()) << s.dump();
  s.resume();
  ASSERT_TRUE(s.waitUntil([&] { return s.row(1).find("Line") != std::string::npos; })) << s.dump();
  settle(s);
  const Snapshot repainted = snapshot(s);
  int differences = 0;
  for (size_t i = 0; i < incremental.cells.size(); ++i) {
    if (incremental.cells[i] == repainted.cells[i]) continue;
    if (differences++ < 5)
      ADD_FAILURE() << "row " << i / size.cols + 1 << " column " << i % size.cols + 1 << ": shown "
                    << incremental.cells[i] << ", repainted " << repainted.cells[i];
  }
  EXPECT_EQ(differences, 0) << s.dump();
  EXPECT_EQ(incremental.cursorCol, repainted.cursorCol);
  EXPECT_EQ(incremental.cursorRow, repainted.cursorRow);
  // Out of a message that waits for Esc, if one stands, then leave.
  s.sendKeys("<Esc>^K^Dn");
  EXPECT_EQ(s.waitForExit(), 0) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(, RepaintCompare,
                         ::testing::Values(Size{40, 6}, Size{100, 30}, Size{200, 60}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" +
                                  std::to_string(info.param.rows);
                         });

}  // namespace
}  // namespace kavrin::testing
