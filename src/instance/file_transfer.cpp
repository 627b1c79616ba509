// Moving the edited file between the disk and the text area: Load and Save.
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

#include "instance/editor_instance.h"
#include "platform/file_replace.h"
#include "platform/file_service.h"

namespace kavrin::instance {

namespace {

using platform::FileService;

// An end-of-file mark is looked for only this close to the end of the file.
constexpr uint16_t kEofSearchSpan = 512;
}  // namespace

uint16_t EditorInstance::Load(std::string_view name) {
  std::string full = NormaliseName(name, defaultExtension());
  if (full.size() >= kFileNameSize) {
    params.fileName[0] = '\0';
    return kUnreadable;
  }
  std::memcpy(params.fileName, full.c_str(), full.size() + 1);

  FileService& fs = platform::files();
  uint8_t* t = text();
  // Only a missing file starts empty; one that exists but cannot be opened
  // must not be shown (and then saved) as an empty text.
  int fd = fs.open(full, O_RDONLY | O_NOCTTY);
  if (fd < 0) {
    if (errno != ENOENT) return kUnreadable;
    params.textEnd = 0;
    t[0] = 0;
    return kNewFile;
  }
  struct stat st;
  if (fs.fstat(fd, st) != 0 || S_ISDIR(st.st_mode)) {
    fs.close(fd);
    return kUnreadable;
  }
  // A regular file is read to its size, compared over its full width. A
  // device or a pipe is read to its end, up to one byte more than fits.
  uint64_t room = params.spaceEnd;
  bool regular = S_ISREG(st.st_mode);
  if (regular && static_cast<uint64_t>(st.st_size) > room) {
    fs.close(fd);
    return kTooLarge;
  }
  size_t want = regular ? static_cast<size_t>(st.st_size) : static_cast<size_t>(room) + 1;
  size_t got = 0;
  while (got < want) {
    ssize_t n = fs.read(fd, t + got, want - got);
    if (n < 0) {
      fs.close(fd);
      params.textEnd = 0;
      t[0] = 0;
      return kUnreadable;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  fs.close(fd);
  if (got > room) return kTooLarge;

  uint16_t end = static_cast<uint16_t>(got);
  for (uint16_t i = end > kEofSearchSpan ? end - kEofSearchSpan : 0; i < end; ++i) {
    if (t[i] == engine::kEndOfFile) {
      end = i;
      break;
    }
  }
  params.textEnd = end;
  t[end] = 0;
  return kLoaded;
}

uint16_t EditorInstance::Save(bool makeBackup) {
  std::string name(params.fileName);
  size_t count = static_cast<size_t>(params.textEnd) + 1;
  std::function<std::string(const std::string&)> backup;
  if (makeBackup) backup = [](const std::string& target) { return BackupName(target); };
  SaveResult result = kSaved;
  switch (platform::replaceContents(name, text(), count, count, backup)) {
    case platform::ReplaceResult::kReplaced:
      result = kSaved;
      break;
    case platform::ReplaceResult::kCannotCreate:
      result = kCannotCreate;
      break;
    case platform::ReplaceResult::kWriteFailed:
      result = kWriteFailed;
      break;
    case platform::ReplaceResult::kFinishFailed:
      result = kFinishFailed;
      break;
  }
  if (result == kSaved) params.modified = 0;
  return result;
}

}  // namespace kavrin::instance
