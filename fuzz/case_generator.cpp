/*
 * Builds a test Case in two ways. randomCase seeds an Rng and draws workspace size, text, flags,
 * tables and keys in turn, so a seed and an index give the same case each time, and an added or
 * moved draw changes what follows it. decodeCase takes such parts from input bytes in a fixed
 * order and calls the same text makers with a one-byte seed. Both first work out the largest text
 * the workspace holds and size most texts by it. State kept between calls is limited to tables
 * built once, such as the command sequences read from the engine's key tables.
 */
#include "case_generator.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/base/command_numbers.h"
#include "engine/base/installation_area.h"
#include "engine/base/workspace.h"
#include "engine/loop/command_table.h"
#include "support/memory_console.h"

namespace kavrin::fuzz {

// The state moves by a fixed odd step, so it passes through all 2^64 values before it repeats; the
// shifts and multiplications mix a copy and leave s_ alone. Overflow wraps, as unsigned arithmetic
// defines. Another constant or shift would give every seed other cases.
uint64_t Rng::next() {
  uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

using platform::Keystroke;
using Keys = std::vector<Keystroke>;

constexpr std::string_view kWords[] = {
    "the",    "a",      "of",    "line", "text",  "word",  "Smith", "Smythe", "robert",
    "Rupert", "THE",    "other", "then", "block", "end",   "x",     "if",     "while",
    "int",    "return", "e",     "ee",   "Lee",   "Leigh", "abc",   "ABC",    "123",
    "(see",   "below)", "[x]",   "a.b",  "--",    "_",     "tab",   "copy",   "move"};

std::string word(Rng& r) {
  return std::string(kWords[r.below(std::size(kWords))]);
}

// One line of text, hostile bytes now and then: TABs, NULs, control bytes,
// bytes from 80h, a bare CR or LF, an end-of-file byte.
std::string line(Rng& r, bool hostile) {
  std::string s;
  if (r.chance(10)) s += std::string(r.below(3) + 1, '\t');
  if (r.chance(5)) s += std::string(r.below(12), ' ');
  // A target, not a limit: 0 to 89 for most lines, 240 to 539 for one in twenty. Whole words are
  // added, so a line can end a little past it.
  size_t width = r.chance(5) ? 240 + r.below(300) : r.below(90);
  while (s.size() < width) {
    if (hostile && r.chance(4)) {
      static const char kOdd[] = {'\t', '\0', '\r', '\n', 0x1A, 0x01, 0x1B, '\x7F', '\xFF', '\x80'};
      s += kOdd[r.below(sizeof kOdd)];
    } else {
      s += word(r);
      s += r.chance(10) ? "\t" : " ";
    }
  }
  // In a line of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // line is erased.
  if (r.chance(30)) s.erase(s.find_last_not_of(" \t") + 1);  // no trailing blanks
  return s;
}

std::string textOf(Rng& r, size_t size, bool hostile) {
  std::string t;
  while (t.size() < size) {
    t += line(r, hostile);
    uint32_t end = r.below(100);
    // Of 100 line ends a hostile text gets about 85 CR LF, 8 bare LF and 7 bare CR; any other text
    // gets 97 CR LF and 3 bare CR.
    t += end < (hostile ? 85 : 97) ? "\r\n" : end < 93 ? "\n" : "\r";
  }
  // The loop overshoots by part of a line. The cut gives exactly `size` bytes, which randomCase
  // relies on to fill a workspace to its last byte; it may fall between a CR and its LF.
  t.resize(size);
  return t;
}

// A Linux text file: LF line ends, and now and then a character of the
// PC's upper half in UTF-8 (or, rarely, one the PC lacks, which keeps the
// file as bytes). Its text as held is at most twice `size`.
std::string linuxTextOf(Rng& r, size_t size) {
  static const char* const kUtf8[] = {"\xC3\xA9", "\xC3\xBC", "\xE2\x95\x94", "\xC2\xBD",
                                      "\xE2\x82\xAC"};
  std::string t;
  while (t.size() < size) {
    std::string l = line(r, false);
    for (size_t i = 0; i < l.size(); ++i) {
      if (l[i] == ' ' && r.chance(8)) {
        t += kUtf8[r.chance(3) ? 4 : r.below(4)];
      } else {
        t += l[i];
      }
    }
    t += '\n';
  }
  t.resize(size);
  // A cut in the middle of a character makes the file bytes; that is a case too.
  return t;
}

std::string randomBytes(Rng& r, size_t size) {
  std::string t;
  for (size_t i = 0; i < size; ++i) {
    uint32_t k = r.below(100);
    // The bounds are cumulative: 10% CR, 10% LF, 5% TAB, 3% NUL, 57% small letters and 15% any
    // byte at all.
    t += k < 10   ? '\r'
         : k < 20 ? '\n'
         : k < 25 ? '\t'
         : k < 28 ? '\0'
         : k < 85 ? char('a' + r.below(26))
                  : char(r.below(256));
  }
  return t;
}

// The key sequences of a key table (a length byte and the keys; 0 ends it).
std::vector<Keys> tableSequences(const uint8_t* table) {
  std::vector<Keys> out;
  // Steps by the length byte, since a 0 inside an entry is data; only a 0 in the place of a length
  // ends the table.
  for (const uint8_t* e = table; *e != 0; e += 1 + *e) {
    Keys k;
    for (int i = 1; i <= *e; ++i) {
      // A 0 and the byte after it make one extended key: the entry 03 0B 00 48 gives {0B, 0} and
      // {0, 48}. A 0 in the last place has no partner and becomes {0, 0}.
      if (e[i] == 0 && i < *e) {
        k.push_back({0, e[i + 1]});
        ++i;
      } else {
        k.push_back({e[i], 0});
      }
    }
    out.push_back(k);
  }
  return out;
}

const std::vector<Keys>& commandSequences() {
  // The primary table must come first, because action() uses command numbers such as kUndo as
  // indexes into this list. The tables are read on the first call only, so a later change to the
  // installation area does not show here.
  static const std::vector<Keys> all = [] {
    std::vector<Keys> a = tableSequences(engine::primaryKeyTable(engine::installationArea.data()));
    std::vector<Keys> b =
        tableSequences(engine::secondaryKeyTable(engine::installationArea.data()));
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }();
  return all;
}

void typeText(Keys& k, std::string_view s) {
  for (char c : s) k.push_back({static_cast<uint8_t>(c), 0});
}

void enter(Keys& k) {
  k.push_back({0x0D, 0x1C});
}

// For a letter, 'K' - '@' is 4Bh - 40h = 0Bh, the code of ^K. With b left at 0 the result is a
// single key.
Keys ctrl(char a, char b = 0) {
  Keys k{{static_cast<uint8_t>(a - '@'), 0}};
  if (b) k.push_back({static_cast<uint8_t>(b - '@'), 0});
  return k;
}

std::string options(Rng& r) {
  static const char kLetters[] = "BGLNUWSbgn0123456789 x";
  std::string s;
  // sizeof counts the closing NUL of the literal; the - 1 keeps it out of the draw.
  for (uint32_t n = r.below(5); n > 0; --n) s += kLetters[r.below(sizeof kLetters - 1)];
  return s;
}

std::string blockName(Rng& r) {
  static const char* const kNames[] = {"blk",      "blk.txt", "b",           "",    "case.txt",
                                       "none.txt", "sub",     "ANOTHER.BLK", "x y", "."};
  return kNames[r.below(std::size(kNames))];
}

// The keys of one user action.
Keys action(Rng& r) {
  Keys k;
  // One draw picks the kind of action, and the width of each band is its share in percent: 0..29
  // types a word, 30..35 is Enter, 36..59 a command. A new band moves every bound after it.
  uint32_t pick = r.below(100);
  if (pick < 30) {
    typeText(k, word(r));
    if (r.chance(70)) typeText(k, " ");
  } else if (pick < 36) {
    enter(k);
  } else if (pick < 60) {
    const auto& all = commandSequences();
    k = all[r.below(static_cast<uint32_t>(all.size()))];
    if (r.chance(15)) {
      // Undo a few steps, and often Redo some of them, by their primary keys.
      k.clear();
      for (uint32_t n = 1 + r.below(5); n > 0; --n)
        k.insert(k.end(), all[engine::kUndo].begin(), all[engine::kUndo].end());
      for (uint32_t n = r.chance(60) ? r.below(6) : 0; n > 0; --n)
        k.insert(k.end(), all[engine::kRedo].begin(), all[engine::kRedo].end());
    }
  } else if (pick < 72) {
    static const char* const kMoves[] = {"Up",   "Down", "Left",   "Right",   "PgUp",   "PgDn",
                                         "Home", "End",  "C-Left", "C-Right", "C-PgUp", "C-PgDn"};
    // Four times in five 1 to 3 presses of the same key, otherwise 1 to 40.
    int n = 1 + static_cast<int>(r.below(r.chance(20) ? 40 : 3));
    Keystroke key{0,
                  static_cast<uint8_t>(platform::scanCodeFor(kMoves[r.below(std::size(kMoves))]))};
    for (int i = 0; i < n; ++i) k.push_back(key);
  } else if (pick < 78) {
    bool replace = r.chance(50);
    k = replace ? ctrl('Q', 'A') : ctrl('Q', 'F');
    std::string pattern = r.chance(80) ? word(r) : std::string(r.below(3), 'e');
    // One pattern in five is cut to at most 2 characters: a cut of 2 makes "Sm" of "Smith", a cut
    // of 0 leaves the pattern empty. A cut longer than the pattern leaves it whole.
    typeText(k, pattern.substr(0, r.chance(20) ? r.below(3) : pattern.size()));
    enter(k);
    if (replace) {
      typeText(k, r.chance(80) ? word(r) : "");
      enter(k);
    }
    typeText(k, options(r));
    enter(k);
    for (uint32_t n = replace ? r.below(6) : 0; n > 0; --n) typeText(k, r.chance(50) ? "Y" : "N");
  } else if (pick < 81) {
    k = r.chance(50) ? ctrl('K', 'R') : ctrl('K', 'W');
    typeText(k, blockName(r));
    enter(k);
    if (r.chance(50)) typeText(k, r.chance(50) ? "Y" : "N");
  } else if (pick < 85) {
    k.push_back({0x1B, 0x01});
  } else if (pick < 88) {
    typeText(k, r.chance(50) ? "Y" : "N");
  } else if (pick < 90) {
    // A draw of 0 gives {0, 0}, the same keystroke as Ctrl-Break.
    k.push_back({static_cast<uint8_t>(r.below(256)), 0});
  } else if (pick < 91) {
    k.push_back({0, 0});  // Ctrl-Break
  } else if (pick < 93) {
    k = ctrl('U');
  } else if (pick < 95) {
    k = ctrl('P');
    k.push_back({static_cast<uint8_t>(r.below(256)), 0});
  } else if (pick < 97) {
    k.push_back({0, static_cast<uint8_t>(r.below(256))});  // any extended key
  } else {
    k = ctrl('K', static_cast<char>("BKCVYH0123"[r.below(10)]));
  }
  return k;
}

// Half of the tables are the closing 0 alone. The others have 1 to 3 entries of 1 to 4 keys, each
// behind its length byte. A key byte can itself be 0, so a reader has to step by the lengths.
std::vector<uint8_t> exitTable(Rng& r) {
  std::vector<uint8_t> t;
  if (r.chance(50)) {
    for (uint32_t n = 1 + r.below(3); n > 0; --n) {
      uint8_t len = static_cast<uint8_t>(1 + r.below(4));
      t.push_back(len);
      for (int i = 0; i < len; ++i) {
        uint32_t kind = r.below(4);
        t.push_back(kind == 0   ? 0x0B                                     // ^K
                    : kind == 1 ? static_cast<uint8_t>(1 + r.below(31))    // a control key
                    : kind == 2 ? static_cast<uint8_t>('a' + r.below(26))  // folded letters
                                : static_cast<uint8_t>(r.below(256)));
      }
    }
  }
  t.push_back(0);
  return t;
}

std::vector<uint8_t> errorList(Rng& r, size_t textSize) {
  std::vector<uint8_t> e;
  uint32_t n = r.below(7);
  std::vector<uint16_t> offsets;
  // The extra 20 lets offsets fall past the end of the text. It also keeps the range above 0 for
  // an empty text, where below() would divide by zero.
  for (uint32_t i = 0; i < n; ++i)
    offsets.push_back(static_cast<uint16_t>(r.below(static_cast<uint32_t>(textSize + 20))));
  // One list in five stays in the order drawn, so the engine also meets offsets that go backwards.
  if (r.chance(80)) std::sort(offsets.begin(), offsets.end());
  for (uint16_t off : offsets) {
    uint16_t number = static_cast<uint16_t>(r.below(70000));
    // An entry is six bytes: 1, the offset and the number with their low bytes first, then 0.
    // Offset 0123h with number 7 is 01 23 01 07 00 00. Six zeros close the list, even when it has
    // no entries.
    e.insert(e.end(), {1, static_cast<uint8_t>(off & 0xFF), static_cast<uint8_t>(off >> 8),
                       static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8), 0});
  }
  e.insert(e.end(), {0, 0, 0, 0, 0, 0});
  return e;
}

}  // namespace

Case randomCase(uint64_t seed, uint64_t index, size_t keys, bool noNul) {
  // The multiplier keeps runs apart: with a plain sum, seed 1 index 5 and seed 2 index 4 would be
  // the same case.
  Rng r(seed * 0x100000001B3ull + index);
  Case c;
  c.workspaceSize = r.chance(65)
                        ? engine::kWorkspaceSize
                        : static_cast<uint16_t>(engine::kTextAreaStart + 1 + r.below(4000));
  // For a drawn size this equals the draw, 0 to 3999. The + 1 above is what keeps the subtraction
  // from wrapping to a huge size_t when the draw is 0.
  size_t largest = c.workspaceSize - 1u - engine::kTextAreaStart;
  uint32_t kind = r.below(100);
  if (kind < 10) {
    c.text.clear();
  } else if (kind < 33) {
    c.text = textOf(r, std::min<size_t>(largest, r.below(20000)), false);
  } else if (kind < 45) {
    // Half the room, because the text can double in size when it is held.
    c.text = linuxTextOf(r, std::min<size_t>(largest / 2, r.below(20000)));
  } else if (kind < 65) {
    c.text = textOf(r, std::min<size_t>(largest, r.below(20000)), true);
  } else if (kind < 75) {
    c.text = randomBytes(r, std::min<size_t>(largest, r.below(3000)));
  } else if (kind < 92) {
    // The min keeps largest - under from wrapping in a workspace smaller than the gap drawn.
    size_t under = r.chance(50) ? 0 : std::min<size_t>(largest, r.below(600));
    c.text = textOf(r, largest - under, r.chance(30));  // full or nearly
  } else if (kind < 96) {
    c.text = textOf(r, largest + 1 + r.below(10), false);  // one too many: Load refuses it
  } else {
    c.fileExists = false;
  }
  // Draws nothing and keeps the length, so a case has the same keys with and without noNul.
  if (noNul) std::replace(c.text.begin(), c.text.end(), '\0', '@');
  c.modeFlags = static_cast<uint16_t>(r.below(256) & 0x5B);
  if (r.chance(70)) c.modeFlags |= engine::mode::kInsert;
  if (r.chance(70)) c.modeFlags &= static_cast<uint16_t>(~engine::mode::kFirstErrorAtStart);
  c.exitKeys = exitTable(r);
  if (r.chance(15)) {
    for (uint32_t n = r.below(40); n > 0; --n) {
      Keys a = action(r);
      // Pending keys are plain characters, so extended keys, whose ascii is 0, drop out.
      for (const Keystroke& k : a)
        if (k.ascii != 0) c.pendingKeys += static_cast<char>(k.ascii);
    }
  }
  if (r.chance(20)) c.errorList = errorList(r, c.text.size());
  uint32_t density = r.below(3);  // every key, most keys, few keys
  // Now and then the terminal is resized between two keys, to any size the
  // editor works at: mostly small ones, where the view moves most.
  const bool resizes = r.chance(30);
  // The last action goes in whole, so there can be a few more steps than `keys`.
  while (c.steps.size() < keys) {
    const size_t first = c.steps.size();
    for (const Keystroke& k : action(r)) {
      bool check = density == 0 || (density == 1 ? r.chance(60) : r.chance(8));
      c.steps.push_back({k, check});
    }
    // The new size hangs on the first key of the action, never in its middle. Small sizes are
    // 40..89 by 6..25, the others 40..255 by 6..65; 40 + 215 = 255 is the most a uint8_t holds.
    if (resizes && first < c.steps.size() && r.chance(4)) {
      const bool small = r.chance(60);
      c.steps[first].resizeCols = static_cast<uint8_t>(40 + r.below(small ? 50 : 216));
      c.steps[first].resizeRows = static_cast<uint8_t>(6 + r.below(small ? 20 : 60));
    }
  }
  for (uint32_t n = r.chance(30) ? 1 + r.below(2) : 0; n > 0; --n)
    c.laterRuns.push_back(static_cast<uint16_t>(r.below(256) & 0x60));
  c.resetBetweenRuns = r.chance(30);
  c.saveAtEnd = r.chance(30);
  return c;
}

namespace {

// Reads the fuzzer's bytes from the front; gives 0 once they run out.
class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool empty() const { return i_ >= n_; }
  uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
  uint16_t word() {
    // The low byte is read in a statement of its own, because the order of two byte() calls within
    // one expression is not fixed.
    uint16_t lo = byte();
    return static_cast<uint16_t>(lo | (byte() << 8));
  }
  std::string take(size_t n) {
    // Cuts n to what is left, so a request past the end gives a shorter string, or an empty one.
    n = std::min(n, n_ - std::min(i_, n_));
    std::string s(reinterpret_cast<const char*>(d_ + i_), n);
    i_ += n;
    return s;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

}  // namespace

// The order of the reads is the input format: a read added, dropped or moved gives stored inputs
// another meaning. Input that ends early still decodes, with zeros for the rest of the set-up.
Case decodeCase(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  Case c;
  c.modeFlags = static_cast<uint16_t>(in.byte() & 0x5B);
  uint8_t ws = in.byte();
  // Values from 160 give small workspaces in steps of 40 bytes: 160 leaves room for 0 bytes of
  // text, 255 for 95 * 40 = 3800.
  c.workspaceSize = ws < 160 ? engine::kWorkspaceSize
                             : static_cast<uint16_t>(engine::kTextAreaStart + 1 + (ws - 160) * 40);
  uint8_t opts = in.byte();
  bool checkEach = (opts & 3) != 1;
  c.fileExists = !(opts & 4);
  c.saveAtEnd = opts & 8;
  c.resetBetweenRuns = opts & 16;
  int later = (opts >> 5) & 3;
  bool errors = opts & 128;

  size_t largest = c.workspaceSize - 1u - engine::kTextAreaStart;
  uint8_t kind = in.byte();
  uint16_t amount = in.word();
  switch (kind & 3) {
    case 0:
      // Not held to `largest`, so the text can be too big for the workspace; runCase then expects
      // Load to answer 2.
      c.text = in.take(amount % 4096);
      break;
    case 1: {
      Rng r(in.byte());
      c.text = textOf(r, std::min<size_t>(largest, amount), kind & 4);
      break;
    }
    case 2: {
      Rng r(in.byte());
      // Leaves 0 to 7 bytes free: an amount of 10 leaves 2. The min stops at an empty text where
      // the workspace holds less than that.
      c.text = textOf(r, largest - std::min<size_t>(largest, amount % 8), kind & 4);
      break;
    }
    default: {
      Rng r(in.byte());
      c.text = randomBytes(r, std::min<size_t>(largest, amount % 8192));
      break;
    }
  }

  uint8_t exits = in.byte();
  c.exitKeys.clear();
  for (int n = exits & 3; n > 0; --n) {
    uint8_t len = static_cast<uint8_t>(1 + (in.byte() & 3));
    c.exitKeys.push_back(len);
    for (int i = 0; i < len; ++i) c.exitKeys.push_back(in.byte());
  }
  c.exitKeys.push_back(0);
  for (int i = 0; i < later; ++i) c.laterRuns.push_back(static_cast<uint16_t>(in.byte() & 0x60));
  if (errors) {
    // Up to 7 entries in the layout of errorList(). A count of 0 still gets the six closing zeros.
    for (int n = in.byte() & 7; n > 0; --n) {
      uint16_t off = in.word(), number = in.word();
      c.errorList.insert(
          c.errorList.end(),
          {1, static_cast<uint8_t>(off & 0xFF), static_cast<uint8_t>(off >> 8),
           static_cast<uint8_t>(number & 0xFF), static_cast<uint8_t>(number >> 8), 0});
    }
    c.errorList.insert(c.errorList.end(), {0, 0, 0, 0, 0, 0});
  }
  c.pendingKeys = in.take(in.byte() & 0x1F);

  // One entry for each byte F3h..FFh, 13 in all, found by b - F3h. Count and order must stay in
  // step with those bytes.
  static const Keys kMacros[] = {ctrl('K', 'B'), ctrl('K', 'K'), ctrl('K', 'C'), ctrl('K', 'V'),
                                 ctrl('K', 'Y'), ctrl('K', 'H'), ctrl('Q', 'F'), ctrl('Q', 'A'),
                                 ctrl('L'),      ctrl('Q', 'R'), ctrl('Q', 'C'), ctrl('M'),
                                 ctrl('K', 'W')};
  // Each pass takes at least one byte, so the loop ends. An F0h or F1h as the very last byte reads
  // 0 for its operand and gives {0, 0}.
  while (!in.empty()) {
    uint8_t b = in.byte();
    if (b < 0xF0) {
      c.steps.push_back({{b, 0}, checkEach});
    } else if (b == 0xF0) {
      c.steps.push_back({{0, in.byte()}, checkEach});
    } else if (b == 0xF1) {
      c.steps.push_back({{in.byte(), 0}, checkEach});
    } else if (b == 0xF2) {
      // Adds no step; it counts from the next key on.
      checkEach = !checkEach;
    } else {
      for (const Keystroke& k : kMacros[b - 0xF3]) c.steps.push_back({k, checkEach});
    }
  }
  return c;
}

}  // namespace kavrin::fuzz
