/*
 * Strips what a terminal or a logger added around a tool's message, one log line at a time.
 * cleanLine drops a trailing CR, then escape sequences, and last the time stamp that
 * timestampLength measures, so a stamp behind colour codes is still found. The small scanners
 * share one convention: they take an index by reference and move it past what they matched.
 */
#include "make/log_lines.h"

#include <cstring>

namespace kavrin::make {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Counts `n` digits at `i`, moving past them; false when fewer are there.
bool digits(std::string_view s, size_t& i, size_t n) {
  // On failure `i` stays where matching stopped, so a caller that goes on must restore it or pass
  // a copy.
  for (size_t k = 0; k < n; ++k, ++i)
    if (i >= s.size() || !isDigit(s[i])) return false;
  return true;
}

// HH:MM, HH:MM:SS, with a fraction after a '.' or ','.
bool timeOfDay(std::string_view s, size_t& i) {
  if (!digits(s, i, 2) || i >= s.size() || s[i] != ':' || !digits(s, ++i, 2)) return false;
  // Seconds count only with both digits: "12:34:5" stops after "12:34".
  if (i + 2 < s.size() && s[i] == ':' && isDigit(s[i + 1]) && isDigit(s[i + 2])) {
    i += 3;
    if (i + 1 < s.size() && (s[i] == '.' || s[i] == ',') && isDigit(s[i + 1])) {
      ++i;
      while (i < s.size() && isDigit(s[i])) ++i;
    }
  }
  return true;
}

// A zone after the time: Z, +HH, +HHMM, +HH:MM.
void zone(std::string_view s, size_t& i) {
  if (i < s.size() && s[i] == 'Z') {
    ++i;
    return;
  }
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    size_t j = i + 1;
    if (!digits(s, j, 2)) return;
    i = j;
    if (i < s.size() && s[i] == ':') {
      j = i + 1;
      if (digits(s, j, 2)) i = j;
    } else {
      j = i;
      if (digits(s, j, 2)) i = j;
    }
  }
}

}  // namespace

// Gives the stamp's length with the blanks after it, or 0 when there is none: "[12:34:56] make"
// gives 11.
size_t timestampLength(std::string_view line) {
  size_t i = 0;
  const bool bracket = !line.empty() && line[0] == '[';
  if (bracket) ++i;
  if (i >= line.size() || !isDigit(line[i])) return 0;
  size_t j = i;
  if (digits(line, j, 4) && j < line.size() && line[j] == '-') {
    // YYYY-MM-DD, then T or a blank, then the time.
    if (!digits(line, ++j, 2) || j >= line.size() || line[j] != '-' || !digits(line, ++j, 2))
      return 0;
    if (j >= line.size() || (line[j] != 'T' && line[j] != ' ')) return 0;
    ++j;
    if (!timeOfDay(line, j)) return 0;
    zone(line, j);
  } else {
    // The four-digit attempt has already moved `j`, so start again.
    j = i;
    if (!timeOfDay(line, j)) return 0;
  }
  if (bracket) {
    if (j >= line.size() || line[j] != ']') return 0;
    ++j;
  }
  // A stamp must end at a blank or the line's end, which keeps "12:34: error" whole.
  if (j < line.size() && line[j] != ' ' && line[j] != '\t') return 0;
  while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
  return j;
}

// The result points into `raw`, or into `scratch` when an escape was found, so both must outlive
// it unchanged.
std::string_view cleanLine(std::string_view raw, std::string& scratch) {
  if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  std::string_view line = raw;
  if (std::memchr(raw.data(), '\x1b', raw.size())) {
    scratch.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
      const char c = raw[i];
      if (c != '\x1b') {
        scratch += c;
        continue;
      }
      if (i + 1 >= raw.size()) break;
      const char kind = raw[++i];
      if (kind == '[') {  // CSI: parameters, then one final byte 40h..7Eh
        while (i + 1 < raw.size() && !(raw[i + 1] >= 0x40 && raw[i + 1] <= 0x7E)) ++i;
        // Lands on the final byte, which the loop's own ++i then passes.
        ++i;
      } else if (kind == ']') {  // OSC: up to BEL or ESC backslash
        while (i + 1 < raw.size() && raw[i + 1] != '\a' && raw[i + 1] != '\x1b') ++i;
        ++i;
        if (i < raw.size() && raw[i] == '\x1b') ++i;
      }
    }
    line = scratch;
  }
  if (!line.empty() && (isDigit(line[0]) || line[0] == '['))
    line.remove_prefix(timestampLength(line));
  return line;
}

}  // namespace kavrin::make
