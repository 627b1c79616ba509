// The program's own texts as the terminal shows them, for the end-to-end
// tests (CP437 glyphs as their Unicode forms).
#pragma once

#include <string>

#include "support/pty_session.h"

namespace kavrin::testing {

inline const std::string kHelpLine =
    "KAVRIN: \u2191\u2193\u2192\u2190 PgUp/Dn  ^K^D=Quit/Save, ^QF=Find ^QA=Find/Replace "
    "(like Tobrinax)";
inline const std::string kSavePrompt =
    "Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ";

// Waits until the editor's screen is up: the help line and the status row.
inline bool waitForEditorScreen(PtySession& s) {
  return s.waitUntil(
      [&] { return s.row(25) == kHelpLine && s.row(1).find("Line 1") != std::string::npos; });
}

}  // namespace kavrin::testing
