// Where a rescue file goes: the names tried, first choice first, a base name
// shortened so that its rescue names fit the system's limit, and a rescue
// written for a file whose name is already near that limit.
#include "frontend/rescue_file.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kavrin::frontend {
namespace {

// Sets $HOME for the test's lifetime.
class HomeSet {
 public:
  explicit HomeSet(const char* home) {
    if (const char* was = getenv("HOME")) saved_ = was;
    if (home)
      setenv("HOME", home, 1);
    else
      unsetenv("HOME");
  }
  ~HomeSet() {
    if (saved_)
      setenv("HOME", saved_->c_str(), 1);
    else
      unsetenv("HOME");
  }

 private:
  std::optional<std::string> saved_;
};

struct StemCase {
  const char* name;
  std::string fileName;
  const char* home;
  std::vector<std::string> stems;
};

const std::string k247(247, 'a');  // the longest base that takes ".save.99"

class Stems : public ::testing::TestWithParam<StemCase> {};

TEST_P(Stems, AreTheFilesPlaceThenHomeThenTmp) {
  const StemCase& c = GetParam();
  HomeSet home(c.home);
  EXPECT_EQ(rescueStems(c.fileName), c.stems);
}

INSTANTIATE_TEST_SUITE_P(
    , Stems,
    ::testing::Values(
        StemCase{"Plain", "/d/notes.txt", "/h", {"/d/notes.txt", "/h/notes.txt", "/tmp/notes.txt"}},
        StemCase{"RelativeHomeIsLeftOut", "/d/notes.txt", "h", {"/d/notes.txt", "/tmp/notes.txt"}},
        StemCase{"NoHome", "/d/notes.txt", nullptr, {"/d/notes.txt", "/tmp/notes.txt"}},
        StemCase{"LongestBaseIsKept", "/d/" + k247, nullptr, {"/d/" + k247, "/tmp/" + k247}},
        StemCase{
            "LongerBaseIsCut", "/d/" + k247 + "bcd.txt", nullptr, {"/d/" + k247, "/tmp/" + k247}},
        // "é" is two bytes; the cut would fall between them.
        StemCase{"CutNeverSplitsACharacter",
                 "/d/" + std::string(246, 'a') + "\xC3\xA9zzzz",
                 nullptr,
                 {"/d/" + std::string(246, 'a'), "/tmp/" + std::string(246, 'a')}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RescueFile, ANameNearTheLimitStillGetsItsRescueBesideIt) {
  testing::TempDir dir;
  const std::string base = std::string(NAME_MAX - 4, 'n') + ".txt";
  ASSERT_EQ(base.size(), static_cast<size_t>(NAME_MAX));
  dir.write(base, "old");
  const RescueFile where = writeRescueFile(dir / base, "kept text");
  EXPECT_EQ(where.path, dir / (base.substr(0, 247) + ".save"));
  EXPECT_EQ(where.note, "");
  EXPECT_EQ(dir.read(base.substr(0, 247) + ".save"), "kept text");
}

}  // namespace
}  // namespace kavrin::frontend
