#include "platform/terminal_caps.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace kavrin::platform {

ColourDepth chooseColourDepth(const ColourFacts& f) {
  if (f.noColor || f.colours < 8) return ColourDepth::kNone;
  if (f.directFlag || f.colorTerm == "truecolor" || f.colorTerm == "24bit")
    return ColourDepth::kDirect;
  return f.colours >= 16 ? ColourDepth::kSixteen : ColourDepth::kEight;
}

namespace {

bool flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

// A string capability without its padding ("$<5>"), which only slow
// hardware terminals needed; "" when the terminal lacks it.
std::string sequence(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

}  // namespace

bool probeTerminal(const char* term, RenderCaps& caps, std::string& error) {
  if (term == nullptr || *term == '\0') {
    error = "kavrin: TERM is not set; set it to the type of your terminal";
    return false;
  }
  int status = 0;
  // Without a file descriptor terminfo asks nothing of the terminal itself.
  if (setupterm(term, -1, &status) != OK) {
    error = std::string("kavrin: unknown terminal type \"") + term + "\"; set TERM to a known type";
    return false;
  }
  auto present = [](char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); };
  if (!present(tigetstr(const_cast<char*>("cup")))) {
    del_curterm(cur_term);
    error = std::string("kavrin: terminal type \"") + term + "\" cannot place the cursor";
    return false;
  }
  ColourFacts facts;
  facts.colours = tigetnum(const_cast<char*>("colors"));
  // RGB is a flag in most entries, a number in a few.
  facts.directFlag = flag("RGB") || flag("Tc") || tigetnum(const_cast<char*>("RGB")) > 0;
  if (const char* ct = std::getenv("COLORTERM")) facts.colorTerm = ct;
  const char* nc = std::getenv("NO_COLOR");
  facts.noColor = nc != nullptr && *nc != '\0';
  caps.colour = chooseColourDepth(facts);
  // tmux erases in the current background colour (its clears take the
  // current cell's background) although its terminfo entries do not say so.
  caps.backColourErase = flag("bce") || std::strncmp(term, "tmux", 4) == 0;
  char* indn = tigetstr(const_cast<char*>("indn"));
  char* rin = tigetstr(const_cast<char*>("rin"));
  caps.scrollSequences = present(indn) && present(rin);
  caps.insertDelete =
      present(tigetstr(const_cast<char*>("ich"))) && present(tigetstr(const_cast<char*>("dch")));
  // Both or neither: entering a screen that cannot be left would lose the
  // shell's.
  caps.altScreenOn = sequence("smcup");
  caps.altScreenOff = sequence("rmcup");
  if (caps.altScreenOn.empty() || caps.altScreenOff.empty()) {
    caps.altScreenOn.clear();
    caps.altScreenOff.clear();
  }
  del_curterm(cur_term);
  return true;
}

}  // namespace kavrin::platform
