// Key notation turned into the bytes a terminal sends for those keys, so that
// end-to-end tests type in the same notation as engine tests.
#pragma once

#include <string>
#include <string_view>

namespace kavrin::testing {

// The terminal types whose keys we know: the forms their terminfo entries
// give (infocmp -1 TERM: kcuu1, khome, kend, kich1, kdch1, kf7, kLFT5 ...).
inline constexpr std::string_view kKnownTerminals[] = {"xterm-256color", "tmux-256color", "screen",
                                                       "linux"};

// Plain characters stand for themselves; ^X is a control key (^? is DEL);
// <Name> is a named key: <Up> <Down> <Left> <Right> <Home> <End> <PgUp>
// <PgDn> <Ins> <Del>, their Ctrl forms <C-Left> ..., <F1>..<F12> with <S-F1>,
// <C-F1>, <A-F1>, <Alt-X> (Esc then X), <Esc>, <Enter> (CR), <Tab>, <BS>
// (DEL), <^>, <lt> and <xHH> for one byte. The named keys take the bytes
// terminal type `term` sends for them. Throws std::invalid_argument on a name
// that terminal has no bytes for, and on an unknown terminal type.
std::string terminalBytes(std::string_view notation, std::string_view term = "xterm-256color");

}  // namespace kavrin::testing
