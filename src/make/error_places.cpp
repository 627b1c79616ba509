#include "make/error_places.h"

#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <map>

#include "platform/cp437.h"

namespace kavrin::make {

std::vector<FileDiagnostics> filesInOrder(const std::vector<Diagnostic>& diagnostics) {
  std::vector<FileDiagnostics> files;
  std::map<std::string, size_t> index;
  const size_t count = std::min<size_t>(diagnostics.size(), UINT16_MAX);
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = diagnostics[i].file;
    auto [it, added] = index.try_emplace(name, files.size());
    if (added) files.push_back({name, {}});
    files[it->second].numbers.push_back(static_cast<uint16_t>(i + 1));
  }
  return files;
}

namespace {

// The columns a character takes on a terminal, by the C library's UTF-8
// tables whatever the user's locale: 2 for the wide East Asian characters
// and most emoji, 0 for combining marks, 1 for the rest.
uint32_t displayWidth(int32_t character) {
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (!utf8) return 1;
  const locale_t before = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(character));
  uselocale(before);
  return width < 0 ? 1 : static_cast<uint32_t>(width);
}

}  // namespace

uint32_t byteColumnOf(std::string_view lineBytes, uint32_t column, ColumnUnit unit) {
  if (unit == ColumnUnit::kBytes)
    return std::min<uint32_t>(std::max<uint32_t>(column, 1),
                              static_cast<uint32_t>(lineBytes.size()) + 1);
  if (unit == ColumnUnit::kDisplayFromIndent) {
    size_t indent = 0;
    while (indent < lineBytes.size() && (lineBytes[indent] == ' ' || lineBytes[indent] == '\t'))
      ++indent;
    return static_cast<uint32_t>(indent) +
           byteColumnOf(lineBytes.substr(indent), column, ColumnUnit::kDisplay);
  }
  const bool chars = unit == ColumnUnit::kChars;
  uint32_t shown = 1;  // the column the byte at `i` starts in
  size_t i = 0;
  while (i < lineBytes.size()) {
    const auto lead = static_cast<uint8_t>(lineBytes[i]);
    int len = platform::utf8SequenceLength(lead);
    int32_t character = -1;
    if (len >= 1 && i + static_cast<size_t>(len) <= lineBytes.size())
      character = platform::decodeUtf8(lineBytes.substr(i, static_cast<size_t>(len)));
    if (character < 0) len = 1;  // not UTF-8: one byte, one column
    const uint32_t width = chars              ? 1
                           : lead == '\t'     ? (shown + 7) / 8 * 8 + 1 - shown
                           : character < 0x80 ? 1
                                              : displayWidth(character);
    const uint32_t next = shown + width;
    if (column < next) break;
    i += static_cast<size_t>(len);
    shown = next;
  }
  return static_cast<uint32_t>(i + 1);
}

std::vector<uint8_t> errorRecords(const instance::EditorInstance& editor, std::string_view diskText,
                                  const std::vector<Diagnostic>& diagnostics,
                                  const FileDiagnostics& file,
                                  std::vector<std::vector<uint16_t>>* shared) {
  // Most tools count no column for a UTF-8 byte-order mark; Clang, counting
  // bytes, counts its three. The held text holds the mark only when the
  // file is kept as bytes: there it is three bytes of line 1 in front.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const bool markOnDisk = diskText.starts_with(kByteOrderMark);
  const uint32_t markHeld = markOnDisk && !editor.form.byteOrderMark ? 3 : 0;
  // The start of every line of the file on disk, for the byte columns.
  std::vector<size_t> lineStarts{markOnDisk ? kByteOrderMark.size() : 0};
  for (size_t i = 0; i < diskText.size(); ++i)
    if (diskText[i] == '\n') lineStarts.push_back(i + 1);

  struct Place {
    uint16_t offset, number;
  };
  std::vector<Place> places;
  for (uint16_t number : file.numbers) {
    const Diagnostic& d = diagnostics[number - 1u];
    uint32_t byteColumn = 1;
    if (d.column > 0 && d.line <= lineStarts.size()) {
      const size_t from = lineStarts[d.line - 1];
      size_t to = diskText.find('\n', from);
      if (to == diskText.npos) to = diskText.size();
      if (to > from && diskText[to - 1] == '\r') --to;
      uint32_t column = d.column;
      if (d.line == 1 && markOnDisk && d.unit == ColumnUnit::kBytes)
        column = column > kByteOrderMark.size() ? column - 3 : 1;
      byteColumn = byteColumnOf(diskText.substr(from, to - from), column, d.unit);
    }
    if (d.line == 1) byteColumn += markHeld;
    places.push_back({editor.OffsetOfFilePlace(d.line, byteColumn), number});
  }
  // The engine walks the list in order of offset; places at one offset keep
  // the build's order and share the first one's record.
  std::stable_sort(places.begin(), places.end(),
                   [](const Place& a, const Place& b) { return a.offset < b.offset; });
  std::vector<uint8_t> records;
  for (size_t i = 0; i < places.size(); ++i) {
    const Place& p = places[i];
    if (i > 0 && places[i - 1].offset == p.offset) continue;
    size_t j = i + 1;
    while (j < places.size() && places[j].offset == p.offset) ++j;
    if (shared && j > i + 1) {
      std::vector<uint16_t> group;
      for (size_t k = i; k < j; ++k) group.push_back(places[k].number);
      shared->push_back(std::move(group));
    }
    records.insert(records.end(),
                   {1, static_cast<uint8_t>(p.offset), static_cast<uint8_t>(p.offset >> 8),
                    static_cast<uint8_t>(p.number), static_cast<uint8_t>(p.number >> 8), 0});
  }
  records.insert(records.end(), {0, 0, 0, 0, 0, 0});
  return records;
}

}  // namespace kavrin::make
