#include "platform/end_mark.h"

#include <cstring>

namespace kavrin::platform {

MarkedText cutAtEndMark(std::string_view fileBytes) {
  const size_t from = fileBytes.size() > kEndMarkSpan ? fileBytes.size() - kEndMarkSpan : 0;
  if (from == fileBytes.size()) return {fileBytes, false};
  const void* hit = std::memchr(fileBytes.data() + from, kEndMark, fileBytes.size() - from);
  if (!hit) return {fileBytes, false};
  const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - fileBytes.data());
  return {fileBytes.substr(0, at), true};
}

void appendEndMark(std::string& diskText, bool withMark) {
  if (withMark) diskText.push_back(static_cast<char>(kEndMark));
}

bool endsEarlyWhenRead(std::string_view diskText, bool withMark) {
  // The file is one byte longer with its mark, which moves the span back
  // by one; the mark itself is not looked at.
  const size_t fileSize = diskText.size() + (withMark ? 1 : 0);
  const size_t from = fileSize > kEndMarkSpan ? fileSize - kEndMarkSpan : 0;
  if (from >= diskText.size()) return false;
  return std::memchr(diskText.data() + from, kEndMark, diskText.size() - from) != nullptr;
}

}  // namespace kavrin::platform
