// Key notation turned into the bytes an xterm-style terminal sends for those
// keys, so that end-to-end tests type in the same notation as engine tests.
#pragma once

#include <string>
#include <string_view>

namespace kavrin::testing {

// Plain characters stand for themselves; ^X is a control key (^? is DEL);
// <Name> is a named key: <Up> <Down> <Left> <Right> <Home> <End> <PgUp>
// <PgDn> <Ins> <Del>, their Ctrl forms <C-Left> ..., <F1>..<F12> with <S-F1>,
// <C-F1>, <A-F1>, <Alt-X> (Esc then X), <Esc>, <Enter> (CR), <Tab>, <BS>
// (DEL), <^>, <lt> and <xHH> for one byte. Throws std::invalid_argument on a
// name the terminal has no bytes for.
std::string terminalBytes(std::string_view notation);

}  // namespace kavrin::testing
