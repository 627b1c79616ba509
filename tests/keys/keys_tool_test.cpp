// kavrin-keys on real program files: the round trip, the changes it reports,
// and refusals that leave every file as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/base/installation_area.h"
#include "engine/loop/command_table.h"
#include "keys/program_file.h"
#include "support/temp_dir.h"

namespace kavrin::testing {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int status;
  std::string out, err;
};

// Runs kavrin-keys with the arguments (already quoted for the shell where
// needed) in the directory.
Ran keys(const TempDir& dir, const std::string& args) {
  const std::string cmd = "cd '" + dir.path().string() + "' && '" KAVRIN_KEYS_BINARY "' " + args +
                          " >.out 2>.err </dev/null";
  int rc = std::system(cmd.c_str());
  Ran r{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, dir.read(".out"), dir.read(".err")};
  fs::remove(dir / ".out");
  fs::remove(dir / ".err");
  return r;
}

// Writes the export of a program in the directory as my.keys.
void exportTo(const TempDir& dir, const std::string& program) {
  Ran e = keys(dir, "export " + program);
  ASSERT_EQ(e.status, 0) << e.err;
  dir.write("my.keys", e.out);
}

// A copy of the built program in the directory, with this mode.
void copyProgram(const TempDir& dir, const std::string& name, fs::perms mode = fs::perms(0755)) {
  fs::copy_file(KAVRIN_BINARY, dir / name);
  fs::permissions(dir / name, mode);
}

TEST(ProgramFile, TheBuiltProgramHoldsItsAreaExactlyOnce) {
  TempDir dir;
  copyProgram(dir, "kavrin");
  std::string why;
  auto p = keys::readProgramFile(dir / "kavrin", why);
  ASSERT_TRUE(p) << why;
  EXPECT_EQ(0,
            std::memcmp(p->area(), engine::installationArea.data(), engine::kInstallationAreaSize));
}

TEST(KeysTool, ImportingTheExportGivesAByteIdenticalCopyWithTheMode) {
  TempDir dir;
  copyProgram(dir, "kavrin", fs::perms(0750));
  exportTo(dir, "kavrin");
  Ran i = keys(dir, "import my.keys kavrin -o kavrin-copy");
  ASSERT_EQ(i.status, 0) << i.err;
  EXPECT_EQ(i.out, "kavrin-copy: no key changed\n");
  EXPECT_EQ(dir.read("kavrin-copy"), dir.read("kavrin"));
  EXPECT_EQ(fs::status(dir / "kavrin-copy").permissions(), fs::perms(0750));
  // And the default program is the kavrin beside the tool.
  Ran besides = keys(dir, "show");
  EXPECT_EQ(besides.status, 0) << besides.err;
  EXPECT_EQ(besides.out, keys(dir, "show kavrin-copy").out);
}

// A copy of a set-id program, written by whoever runs the tool, would run
// with that user's rights for anybody: the bits are dropped, and said so.
TEST(KeysTool, ImportDropsTheSetIdBitsAndSaysSo) {
  const struct {
    fs::perms program;
    fs::perms copy;
    const char* said;  // on standard error; "" for nothing
  } cases[] = {
      {fs::perms(04755), fs::perms(0755), "written without its set-user-ID bit"},
      {fs::perms(02755), fs::perms(0755), "written without its set-group-ID bit"},
      {fs::perms(06750), fs::perms(0750), "written without its set-user-ID and set-group-ID bits"},
      {fs::perms(0755), fs::perms(0755), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    TempDir dir;
    copyProgram(dir, "kavrin", c.program);
    exportTo(dir, "kavrin");
    Ran i = keys(dir, "import my.keys kavrin -o kavrin-copy");
    ASSERT_EQ(i.status, 0) << i.err;
    EXPECT_EQ(fs::status(dir / "kavrin-copy").permissions(), c.copy);
    EXPECT_EQ(i.err, *c.said ? std::string("kavrin-keys: kavrin-copy: ") + c.said + "\n" : "");
  }
}

TEST(KeysTool, ImportSaysWhatChangedAndTheCopyShowsItsOwnKeys) {
  TempDir dir;
  copyProgram(dir, "kavrin");
  exportTo(dir, "kavrin");
  ASSERT_EQ(
      std::system(("sed -i -e 's/^Find  *- *^Q^F/Find - F2/' -e 's/^Quit  *- *^K^D/Quit F10 -/' "
                   "-e 's/^Delimiters < > ,/Delimiters < > !/' '" +
                   (dir / "my.keys") + "'")
                      .c_str()),
      0);
  Ran i = keys(dir, "import my.keys kavrin -o kavrin-new");
  ASSERT_EQ(i.status, 0) << i.err;
  EXPECT_EQ(i.out,
            "Quit (primary): (none) -> F10\n"
            "Quit (secondary): ^K^D -> (none)\n"
            "Find (secondary): ^Q^F -> F2\n"
            "Delimiters: < > , [ ] . * + - / $ : = ( ) { } ^ # \\ ' ; Tab Blank NUL -> "
            "< > ! [ ] . * + - / $ : = ( ) { } ^ # \\ ' ; Tab Blank NUL\n"
            "kavrin-new: written\n");
  Ran chart = keys(dir, "show kavrin-new");
  EXPECT_NE(chart.out.find("\nQuit               F10\n"), std::string::npos) << chart.out;
  EXPECT_NE(chart.out.find("\nFind                            F2\n"), std::string::npos);
  // The program prints the chart of its own area.
  const std::string own = "cd '" + dir.path().string() + "' && ./kavrin-new --keys > own.txt";
  ASSERT_EQ(std::system(own.c_str()), 0);
  EXPECT_EQ(dir.read("own.txt"), chart.out);
}

// A file that is no kavrin program, or a damaged one, is refused by every
// command, and nothing is written.
TEST(KeysTool, ADamagedOrForeignFileIsRefusedUntouched) {
  TempDir dir;
  copyProgram(dir, "kavrin");
  exportTo(dir, "kavrin");
  const std::string program = dir.read("kavrin");
  const size_t at = program.find("BINARY EDITOR INSTALLATION AREA,");
  struct Case {
    const char* what;
    std::string bytes;
    const char* detail;
  };
  std::string tail = program, version = program, table = program;
  tail[at + engine::kAreaTailOffset + 2] ^= 1;
  version[at + engine::kAreaVersionOffset] = 0;
  table[at + engine::kAreaSecondaryOffset + 160] = 7;  // the secondary table's end byte
  const Case cases[] = {
      {"a text file", "just some text\n", "no installation area"},
      {"a second area", program + program.substr(at, engine::kInstallationAreaSize),
       "more than one installation area"},
      {"the area cut short", program.substr(0, at + 400), "the installation area is cut short"},
      {"the tail changed", tail, "the area's last 13 bytes are not as built"},
      {"the 01 byte changed", version, "the byte after the marker is not 01"},
      {"a table's end byte changed", table, "the secondary key table has an entry of 7 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("kavrin-other", c.bytes);
    const std::string refusal =
        std::string("kavrin-keys: kavrin-other: not a kavrin program, or a damaged one (") +
        c.detail + ")\n";
    for (const char* cmd :
         {"show kavrin-other", "export kavrin-other", "import my.keys kavrin-other -o kavrin-new",
          "import my.keys kavrin-other -o kavrin-other"}) {
      Ran r = keys(dir, cmd);
      EXPECT_EQ(r.status, 1) << cmd;
      EXPECT_EQ(r.err, refusal) << cmd;
      EXPECT_EQ(r.out, "") << cmd;
    }
    EXPECT_EQ(dir.read("kavrin-other"), c.bytes);
    EXPECT_FALSE(dir.exists("kavrin-new"));
  }
}

TEST(KeysTool, WritesOnlyWhatItIsToldTo) {
  TempDir dir;
  copyProgram(dir, "kavrin");
  const std::string before = dir.read("kavrin");
  exportTo(dir, "kavrin");
  // Without -o nothing is written: PROGRAM is rewritten only when named.
  Ran noOutput = keys(dir, "import my.keys kavrin");
  EXPECT_EQ(noOutput.status, 2);
  EXPECT_NE(noOutput.err.find("import needs -o NEWPROGRAM"), std::string::npos) << noOutput.err;
  // A name the program's own name check would rename is refused.
  Ran badName = keys(dir, "import my.keys kavrin -o editor");
  EXPECT_EQ(badName.status, 1);
  EXPECT_EQ(badName.err,
            "kavrin-keys: editor: refused: a kavrin program's path must contain \"kavrin\", or it "
            "renames itself when started\n");
  EXPECT_FALSE(dir.exists("editor"));
  // Warnings stop the import unless forced.
  ASSERT_EQ(
      std::system(("sed -i 's/^Find  *- *^Q^F/Find - -/' '" + (dir / "my.keys") + "'").c_str()), 0);
  Ran warned = keys(dir, "import my.keys kavrin -o kavrin");
  EXPECT_EQ(warned.status, 1);
  EXPECT_EQ(warned.err,
            "my.keys:66: warning: Find has no key\n"
            "kavrin-keys: my.keys: warnings: nothing written (--force writes anyway)\n");
  EXPECT_EQ(dir.read("kavrin"), before);
  Ran forced = keys(dir, "import --force my.keys kavrin -o kavrin");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(forced.out, "Find (secondary): ^Q^F -> (none)\nkavrin: written\n");
  EXPECT_TRUE(dir.read("kavrin") != before);
  EXPECT_EQ(dir.read("kavrin").size(), before.size());
  EXPECT_EQ(fs::status(dir / "kavrin").permissions(), fs::perms(0755));
  // check only checks.
  Ran checked = keys(dir, "check my.keys");
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.err.substr(0, 35), "my.keys:66: warning: Find has no ke");
}

}  // namespace
}  // namespace kavrin::testing
