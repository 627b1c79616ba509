/*
 * Turns key-file text into key tables with a list of findings, and turns tables back into text. A
 * Reader goes line by line: a command line fills that command's entry in both tables, and the
 * delimiter line fills the list. Problems are collected instead of ending the read, so one run can
 * report many. The tables are checked as a whole after the last line, since sizes, missing keys
 * and keys that hide one another depend on the entire file. A file with errors still yields partly
 * filled tables, so callers must ask hasErrors before using them.
 */
#include "keys/key_file.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/base/command_numbers.h"
#include "engine/loop/command_table.h"
#include "engine/loop/key_chart.h"
#include "platform/key_names.h"

namespace kavrin::keys {

namespace {

using engine::KeySequence;
using engine::KeyTables;

constexpr std::string_view kDelimitersWord = "Delimiters";
constexpr const char* kTableNames[2] = {"primary", "secondary"};

// The words are views into `line` and live no longer than the text behind it. CR separates words
// like a blank, so a file with CRLF line ends reads the same as one with LF.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    // Trailing blanks leave `start` at the end of the line; without this test they would add an
    // empty word, and readLine looks at the first character of words[0].
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::string shown(const KeySequence& k) {
  return platform::keySequenceName(k);
}

// Equal sequences are prefixes of each other, and an empty one is a prefix of everything, so
// callers skip entries of length 0 first.
bool isPrefixOf(const KeySequence& a, const KeySequence& b) {
  if (a.length > b.length) return false;
  return std::equal(a.bytes, a.bytes + a.length, b.bytes);
}

// The parts of reading that need the findings and the lines of commands.
class Reader {
 public:
  KeyFile read(std::string_view text) {
    int lineNo = 0;
    size_t pos = 0;
    // With `<=` the piece after a final LF is read too, as an empty line that readLine ignores.
    // The loop still ends: at the last piece `end` is text.size(), so `pos` becomes one more than
    // that.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == text.npos) end = text.size();
      ++lineNo;
      readLine(lineNo, text.substr(pos, end - pos));
      pos = end + 1;
    }
    checkTables();
    // The result is moved out, so a Reader serves for one text only.
    return std::move(file_);
  }

 private:
  void say(Finding::Kind kind, int line, std::string text) {
    file_.findings.push_back({kind, line, std::move(text)});
  }

  void readLine(int n, std::string_view line) {
    std::vector<std::string_view> words = wordsOf(line);
    // Only a line whose first word begins with # is a comment; a # further on is an ordinary word.
    if (words.empty() || words[0][0] == '#') return;
    // This comes before the word count below, because a delimiter line may have many words.
    if (words[0] == kDelimitersWord) {
      readDelimiters(n, std::vector<std::string_view>(words.begin() + 1, words.end()));
      return;
    }
    if (words.size() != 3) {
      say(Finding::kError, n,
          "expected a command name, its primary key and its secondary key (\"-\" for none), "
          "found " +
              std::to_string(words.size()) + " words");
      return;
    }
    int command = commandNamed(n, words[0]);
    if (command < 0) return;
    // Noted before the keys are parsed, so a command whose key is refused still counts as given: a
    // second line for it is reported as a repeat.
    lineOf_[command] = n;
    for (int t = 0; t < 2; ++t) {
      std::optional<KeySequence> k = keyOf(n, words[1 + t]);
      if (k) (t == 0 ? file_.tables.primary : file_.tables.secondary)[command] = *k;
    }
  }

  // Gives the command's number, or -1 once the reason has been reported. Unassigned is the one
  // name that may be repeated: each such line takes the next unassigned number, so the order of
  // those lines decides which entry they fill.
  int commandNamed(int n, std::string_view name) {
    if (name == "Unassigned") {
      while (nextUnassigned_ < engine::kCommandCount && !engine::isUnassigned(nextUnassigned_))
        ++nextUnassigned_;
      if (nextUnassigned_ == engine::kCommandCount) {
        say(Finding::kError, n,
            "one Unassigned line too many: the tables hold at most 63 entries, one per command");
        return -1;
      }
      return nextUnassigned_++;
    }
    for (int c = 0; c < engine::kCommandCount; ++c) {
      if (name != engine::commandName(c)) continue;
      // Line numbers start at 1, so 0 means that no line has named this command yet.
      if (lineOf_[c] != 0) {
        say(Finding::kError, n,
            std::string(name) + " is given twice (first on line " + std::to_string(lineOf_[c]) +
                ")");
        return -1;
      }
      return c;
    }
    say(Finding::kError, n, "no command is called " + quoted(name));
    return -1;
  }

  // Nothing means the word was refused and a finding added; an empty sequence means the command
  // deliberately has no key.
  std::optional<KeySequence> keyOf(int n, std::string_view word) {
    if (word == "-") return KeySequence{};
    platform::ParsedKey p = platform::parseKeySequence(word);
    if (!p.keys) {
      say(Finding::kError, n, p.error);
      return std::nullopt;
    }
    uint8_t first = p.keys->bytes[0];
    // Only the first byte is tested: a printable byte later in the sequence is no obstacle here.
    if (first >= 0x20 && first <= 0x7E) {
      say(Finding::kError, n,
          quoted(word) + " begins with a printable character, which is always typed as text");
      return std::nullopt;
    }
    if (p.keys->length == 1 && first == engine::kNoKeyByte) return KeySequence{};
    if (p.lettersTurnedToControl)
      say(Finding::kNote, n,
          quoted(word) + " written as " + quoted(shown(*p.keys)) +
              ": a letter after the first key is matched as its control code");
    return p.keys;
  }

  void readDelimiters(int n, const std::vector<std::string_view>& words) {
    if (file_.delimitersGiven) {
      say(Finding::kError, n, "the delimiters are given twice");
      return;
    }
    // Set before the words are checked, so a second line is refused even when the first was
    // faulty.
    file_.delimitersGiven = true;
    KeyTables& t = file_.tables;
    const size_t room = t.delimiters.size();
    // Tested before anything is stored, so the count below cannot run past the array.
    if (words.size() > room) {
      say(Finding::kError, n,
          std::to_string(words.size()) + " delimiters do not fit: their area holds " +
              std::to_string(room));
      return;
    }
    t.delimiterCount = 0;
    for (std::string_view w : words) {
      std::optional<uint8_t> b = engine::delimiterByte(w);
      if (!b) {
        say(Finding::kError, n,
            quoted(w) + " is no delimiter; write one character, Tab, Blank, NUL or <xHH>");
        return;
      }
      if (*b == engine::kDelimiterEnd) {
        say(Finding::kError, n, "\"A\" cannot be a delimiter: it ends the list");
        return;
      }
      t.delimiters[t.delimiterCount++] = *b;
    }
    // The space-filling Tab reads the list from its 24th byte on as the set
    // of blanks.
    const int blank = engine::kBlankOnlyDelimiterIndex;
    // The count is compared first, so a shorter list is refused without looking at entries it did
    // not fill. With the blank at index 23, the list must have exactly 25 entries, the last two
    // being Blank and NUL.
    if (t.delimiterCount != blank + 2 || t.delimiters[blank] != ' ' || t.delimiters[blank + 1] != 0)
      say(Finding::kError, n,
          "the delimiters must end with Blank NUL as their 24th and 25th, which the "
          "space-filling Tab reads as its own set; this list has " +
              std::to_string(t.delimiterCount));
  }

  void checkTables() {
    const KeyTables& t = file_.tables;
    const std::array<const std::array<KeySequence, engine::kKeyTableEntries>*, 2> tables = {
        &t.primary, &t.secondary};
    for (int ti = 0; ti < 2; ++ti) {
      int bytes = engine::keyTableBytes(*tables[ti]);
      if (bytes > engine::kKeyTableAreaSize)
        say(Finding::kError, 0,
            std::string("the ") + kTableNames[ti] + " table takes " + std::to_string(bytes) +
                " bytes; its area holds 300");
    }
    for (int c = 0; c < engine::kCommandCount; ++c) {
      if (t.primary[c].length != 0 || t.secondary[c].length != 0 || engine::isUnassigned(c))
        continue;
      if (c == engine::kQuit)
        say(Finding::kError, lineOf_[c], "Quit has no key: there would be no way out");
      else
        say(Finding::kWarning, lineOf_[c], std::string(engine::commandName(c)) + " has no key");
    }
    // Within a table the first entry that matches decides; across the
    // tables the primary comes first.
    for (int ti = 0; ti < 2; ++ti) {
      const auto& keys = *tables[ti];
      for (int j = 0; j < engine::kCommandCount; ++j) {
        if (keys[j].length == 0) continue;
        for (int i = 0; i < j; ++i) {
          if (keys[i].length == 0) continue;
          // Both directions count. If entry 3 is ^K and entry 5 is ^K^B, the shorter key matches
          // first; if they are the other way round, ^K stands behind a longer key that begins with
          // it. Either way entry 5 gets the warning, and just one, however many earlier entries
          // clash.
          if (isPrefixOf(keys[i], keys[j]) || isPrefixOf(keys[j], keys[i])) {
            say(Finding::kWarning, lineOf_[j],
                shown(keys[j]) + " of " + engine::commandName(j) +
                    " is never reached: " + shown(keys[i]) + " of " + engine::commandName(i) +
                    " comes first in the " + kTableNames[ti] + " table");
            break;
          }
        }
      }
    }
    for (int s = 0; s < engine::kCommandCount; ++s) {
      if (t.secondary[s].length == 0) continue;
      for (int p = 0; p < engine::kCommandCount; ++p) {
        // The same key in both tables for one command is no conflict, as either match runs that
        // command.
        if (p == s || t.primary[p].length == 0) continue;
        if (t.primary[p] == t.secondary[s]) {
          say(Finding::kWarning, lineOf_[s],
              shown(t.secondary[s]) + " is bound to " + engine::commandName(p) +
                  " in the primary table and to " + engine::commandName(s) +
                  " in the secondary; the primary wins");
          break;
        }
      }
    }
  }

  KeyFile file_;
  std::array<int, engine::kCommandCount> lineOf_{};
  int nextUnassigned_ = 0;
};

// Fills to `width` and adds one more blank, so a name longer than its column still stays apart
// from the next word. At width 12, ^Q^F gets 9 blanks in all.
std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s + " ";
}

}  // namespace

bool KeyFile::hasErrors() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.kind == Finding::kError; });
}

bool KeyFile::hasWarnings() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.kind == Finding::kWarning; });
}

KeyFile readKeyFile(std::string_view text) {
  return Reader().read(text);
}

// Commands go out in number order, those without a key included; the reader hands out its
// Unassigned entries in that same order.
std::string writeKeyFile(const KeyTables& t) {
  std::string out =
      "# kavrin keys: one line per command with its name, its primary key and its\n"
      "# secondary key (\"-\" for none). ^X is Ctrl with X; ^Q^F is ^Q then ^F.\n"
      "# Named keys: Enter Tab Backspace Esc DEL, Up Down Left Right Home End PgUp\n"
      "# PgDn Ins Del and their Ctrl- forms, F1 to F12 with Shift-, Ctrl- or Alt-,\n"
      "# Alt-A to Alt-Z and Alt-0 to Alt-9; <xHH> is the byte HH. The primary\n"
      "# table is searched first; within a table the first match wins.\n";
  for (int c = 0; c < engine::kCommandCount; ++c) {
    auto key = [](const KeySequence& k) {
      return k.length == 0 ? std::string("-") : platform::compactKeySequenceName(k);
    };
    std::string line =
        padded(engine::commandName(c), 18) + padded(key(t.primary[c]), 12) + key(t.secondary[c]);
    out += line + "\n";
  }
  out +=
      "# The word delimiters, one a word: Tab, Blank and NUL by name. Blank and\n"
      "# NUL stay 24th and 25th: the space-filling Tab uses them as its own set.\n";
  out += std::string(kDelimitersWord);
  for (int i = 0; i < t.delimiterCount; ++i) out += " " + engine::delimiterName(t.delimiters[i]);
  return out + "\n";
}

std::string findingLine(std::string_view fileName, const Finding& f) {
  static const char* kinds[] = {"error", "warning", "note"};
  std::string where(fileName);
  if (f.line > 0) where += ":" + std::to_string(f.line);
  return where + ": " + kinds[f.kind] + ": " + f.text;
}

}  // namespace kavrin::keys
