/*
 * Drives one engine in a fresh temporary directory and turns its text, screen and files into
 * strings to compare. A test calls load, loadNoFile or init, then run, then the readers. The
 * working directory belongs to the whole process, so relative paths land in the temporary one
 * until the fixture is destroyed.
 */
#include "support/editor_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/screen_grid.h"

namespace kavrin::testing {

const uint8_t EditorFixture::kNoExitKeys[1] = {0};

EditorFixture::EditorFixture() {
  // mkdtemp overwrites the X's in place, so this must be a writable array, not a pointer to a
  // literal.
  char templ[] = "/tmp/kavrin-test-XXXXXX";
  dir_ = mkdtemp(templ);
  oldCwd_ = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
}

// Steps out of the directory before removing it. The error_code overload keeps a failed removal
// from throwing out of the destructor.
EditorFixture::~EditorFixture() {
  std::filesystem::current_path(oldCwd_);
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void EditorFixture::init(uint16_t modeFlags) {
  ASSERT_EQ(ed.Init(*engineConsole, workspaceSize, winX1, winY1, winX2, winY2, modeFlags, extension,
                    exitKeys, hook),
            0);
}

void EditorFixture::load(std::string_view text, uint16_t modeFlags) {
  init(modeFlags);
  writeFile(file(), text);
  ASSERT_EQ(ed.Load(file().string()), 0);
  ed.Reset();
}

void EditorFixture::loadNoFile(uint16_t modeFlags) {
  init(modeFlags);
  ASSERT_EQ(ed.Load(file().string()), 1);
  ed.Reset();
}

// Keys are appended to the script, so any left from an earlier run are read first. With `quit`
// false the keys themselves must make the engine leave, or the console throws KeyScriptExhausted.
int16_t EditorFixture::run(std::string_view keys, bool quit) {
  console.type(keys);
  if (quit) console.type("^K^D");
  return ed.Run("");
}

std::string EditorFixture::text() {
  // textEnd is used as a length counted from textStart, not from textBase.
  const char* t = reinterpret_cast<const char*>(ed.params.textBase + ed.params.textStart.value());
  return std::string(t, ed.params.textEnd.value());
}

std::string EditorFixture::row(int r) const {
  return console.screen().rowText(r);
}

std::string EditorFixture::rows(int first, int last) const {
  std::string out;
  for (int r = first; r <= last; ++r) {
    std::string s = row(r);
    // For an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    s.erase(s.find_last_not_of(' ') + 1);
    if (r > first) out += '\n';
    out += s;
  }
  return out;
}

const platform::Cell& EditorFixture::cell(int col, int r) const {
  return console.screen().at(col, r);
}

std::string EditorFixture::grid(int first, int last) const {
  return screenRows(console.screen(), first, last);
}

std::string EditorFixture::attrs(int first, int last, int cols) {
  const engine::ColourSet& set = ws().colours();
  const AttrLegend legend{
      {{set.normalAttr, '.'}, {set.statusAttr, 'S'}, {set.blockAttr, 'B'}, {set.messageAttr, 'M'}},
      '?'};
  return attrRows(console.screen(), first, last, legend, 0, cols);
}

// Zero bytes in lineBuffer are filler and not part of the text. With cursorPtr 5, two zeros before
// it and a line starting 10 bytes into the text, the result is 13.
int EditorFixture::cursorOffset() {
  engine::Workspace& w = ws();
  int bytes = 0;
  for (int q = 0; q < w.cursorPtr; ++q)
    if (w.lineBuffer[q] != 0) ++bytes;
  return w.lineStart - w.textStart() + bytes;
}

std::string EditorFixture::readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void EditorFixture::writeFile(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string crlf(std::string_view lines) {
  std::string out;
  for (char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace kavrin::testing
