// The PC keyboard's scan codes by key name, as the key notation writes them
// ("Up", "C-Left", "S-F1", "Alt-X"), and the keystrokes of the keys that
// have both a character and a scan code of their own.
#pragma once

#include <string_view>

#include "platform/pc_console.h"

namespace kavrin::platform {

inline constexpr Keystroke kEscKey{0x1B, 0x01};
inline constexpr Keystroke kEnterKey{0x0D, 0x1C};
inline constexpr Keystroke kTabKey{0x09, 0x0F};
inline constexpr Keystroke kBackspaceKey{0x08, 0x0E};
inline constexpr Keystroke kCtrlBackspaceKey{0x7F, 0x0E};  // DEL, the ^? of the notation
inline constexpr Keystroke kBreakKey{0, 0};

// The scan code for a key without a character code, named without brackets:
// Up Down Left Right Home End PgUp PgDn Ins Del, their Ctrl forms (C-Left,
// C-Up ...), F1..F12 with S-, C- or A- for Shift, Ctrl and Alt, and Alt-X
// for Alt with a letter or digit; NoPcChar for a character the PC set lacks.
// -1 for any other name.
int scanCodeFor(std::string_view name);

}  // namespace kavrin::platform
