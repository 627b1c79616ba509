// The keys a help line names follow the program's key tables.
#include "instance/help_keys.h"

#include <gtest/gtest.h>

#include "engine/base/command_numbers.h"
#include "engine/loop/command_table.h"

namespace kavrin::instance {
namespace {

using engine::KeySequence;

// Each case gets its own tables from here, so a key rebound for one command cannot leak into the
// next case.
engine::KeyTables defaultTables() {
  engine::KeyTables t;
  for (int n = 0; n < engine::kKeyTableEntries; ++n) {
    t.primary[n] = engine::defaultPrimaryKey(n);
    t.secondary[n] = engine::defaultSecondaryKey(n);
  }
  return t;
}

TEST(HelpKeys, NameTheKeyThatNowRunsTheCommand) {
  const KeySequence none{};
  // A sequence is its length, then its bytes. F10 takes two, a leading 0 and 0x44, while Ctrl-W is
  // the single byte 0x17.
  const KeySequence f10{2, {0, 0x44}};
  const KeySequence f2{2, {0, 0x3C}};
  const KeySequence ctrlW{1, {0x17}};
  const KeySequence ctrlKD{2, {0x0B, 0x04}};
  const KeySequence altX{2, {0, 0x2D}};
  struct Case {
    const char* what;
    int command;
    KeySequence primary, secondary;  // the command's entries now
    const char* usual;
    const char* shown;
  } cases[] = {
      {"unchanged", engine::kQuit, none, ctrlKD, "^K^D", "^K^D"},
      {"another key beside the default one", engine::kQuit, f10, ctrlKD, "^K^D", "^K^D"},
      {"rebound", engine::kQuit, none, f10, "^K^D", "F10"},
      {"rebound where the default is primary", engine::kNextError, f2, none, "Alt-X", "F2"},
      {"the default key moved to the other table", engine::kNextError, none, altX, "Alt-X",
       "Alt-X"},
      {"only in the other table", engine::kFind, ctrlW, none, "^QF", "^W"},
      {"no key at all", engine::kFindReplace, none, none, "^QA", ""},
  };
  for (const Case& c : cases) {
    engine::KeyTables t = defaultTables();
    // Both entries are overwritten, so `none` takes a default key away instead of leaving it. In
    // "rebound", kQuit loses ^K^D and holds just F10, so the name must change; if ^K^D is still
    // bound beside F10, the usual name stays. With both entries empty the name is an empty string.
    t.primary[c.command] = c.primary;
    t.secondary[c.command] = c.secondary;
    EXPECT_EQ(helpKeyName(t, c.command, c.usual), c.shown) << c.what;
  }
  // This program keeps the default tables.
  EXPECT_EQ(ownHelpItem(engine::kQuit, "^K^D", "Quit/Save, "), "^K^D=Quit/Save, ");
}

}  // namespace
}  // namespace kavrin::instance
