// The program's own texts as the terminal shows them, for the end-to-end
// tests (CP437 glyphs as their Unicode forms).
#pragma once

#include <string>

namespace kavrin::testing {

inline const std::string kHelpLine =
    "KAVRIN: \u2191\u2193\u2192\u2190 PgUp/Dn  ^K^D=Quit/Save, ^QF=Find ^QA=Find/Replace "
    "(like Tobrinax)";
inline const std::string kSavePrompt =
    "Enter \"Y\" to save changes, or \"N\" to ignore changes ?  Y/N -> ";

}  // namespace kavrin::testing
