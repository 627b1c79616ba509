#include "engine/commands/block_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/commands/block_ops.h"
#include "engine/screen/console_primitives.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/message_line.h"
#include "engine/screen/prompt_input.h"
#include "engine/screen/window.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"
#include "platform/file_names.h"
#include "platform/file_replace.h"
#include "platform/file_service.h"
#include "platform/printer.h"

namespace kavrin::engine {

namespace {

using platform::files;
using platform::FileService;

// The room a file read leaves free in the text.
constexpr int kReadReserve = 500;

// A descriptor of the file service, closed when it goes out of scope (also
// when a command is abandoned).
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // True when the descriptor was closed without an error.
  bool close() {
    if (fd_ < 0) return true;
    int r = files().close(fd_);
    fd_ = -1;
    return r == 0;
  }

 private:
  int fd_;
};

enum class PathResult { kComposed, kEmpty, kTooLong };

// Composes pathBuffer from blockFileName: the current directory, "/" and the
// name as typed (a name starting with "/" as it is), the default extension
// added to a base name without a dot. Blanks and punctuation are ordinary in
// Linux names; a control character ends the name. A path that pathBuffer
// cannot hold is refused, never cut.
PathResult composePath(Workspace& w) {
  std::string typed;
  for (int i = 0; i < w.blockFileName.length; ++i) {
    uint8_t c = w.blockFileName.chars[i];
    if (isControl(c)) break;
    typed += static_cast<char>(c);
  }
  if (typed.empty()) return PathResult::kEmpty;
  std::string path = platform::composeFullName(typed, w.setup.defaultExt ? w.setup.defaultExt : "");
  if (path.size() + 1 > sizeof w.pathBuffer) return PathResult::kTooLong;
  std::memcpy(w.pathBuffer, path.c_str(), path.size() + 1);
  return PathResult::kComposed;
}

// Asks for the block file's name on the message line (the last name offered
// again) and composes its path in pathBuffer; false when the answer is empty
// and the command ends. A path too long for pathBuffer is refused and the
// name asked for again.
bool askBlockFilePath(Workspace& w, const char* prompt) {
  for (;;) {
    openMessageLine(w);
    printStatusText(w, prompt);
    promptInput(w, w.blockFileName);
    if (w.blockFileName.length == 0) return false;
    PathResult composed = composePath(w);
    if (composed == PathResult::kEmpty) return false;
    if (composed == PathResult::kComposed) return true;
    showMessageAndWait(w, "File name too long", false);
  }
}

// Shows a message with the path (upper-cased) and waits for Esc.
void showPathMessage(Workspace& w, const char* before, const char* after = "") {
  clearMessageLine(w);
  printMessageText(w, before);
  writeZTextUpper(w, w.pathBuffer);
  writeText(w, after);
  waitEsc(w);
}

// The descriptor (0 to 2) of the standard stream that `path` designates, or
// -1: /dev/stdout, /proc/self/fd/1 and every other name of the same file.
int standardStreamOf(const std::string& path) {
  struct stat named;
  if (files().stat(path, named) != 0) return -1;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat stream;
    if (files().fstat(fd, stream) == 0 && stream.st_dev == named.st_dev &&
        stream.st_ino == named.st_ino)
      return fd;
  }
  return -1;
}

enum class WriteResult { kWritten, kCannotCreate, kDiskFull };

// Writes the block file at `path`: `count` bytes, of which the first `block`
// must arrive (the end-of-file mark behind them may be missing). A failure
// leaves no partial file and an old file as it was.
WriteResult writeBlockFile(const std::string& path, const uint8_t* data, size_t count,
                           size_t block) {
  switch (platform::replaceContents(path, data, count, block)) {
    case platform::ReplaceResult::kReplaced:
      return WriteResult::kWritten;
    case platform::ReplaceResult::kCannotCreate:
      return WriteResult::kCannotCreate;
    default:
      return WriteResult::kDiskFull;
  }
}

// Puts an end-of-file mark behind the block for the time of the write and
// the byte that stood there back afterwards, however the write ends.
class EndMarkBehindBlock {
 public:
  explicit EndMarkBehindBlock(Workspace& w) : byte_(w.at(w.blockEnd())), saved_(byte_) {
    byte_ = kEndOfFile;
  }
  ~EndMarkBehindBlock() { byte_ = saved_; }
  EndMarkBehindBlock(const EndMarkBehindBlock&) = delete;
  EndMarkBehindBlock& operator=(const EndMarkBehindBlock&) = delete;

 private:
  uint8_t& byte_;
  uint8_t saved_;
};

bool validBlock(Workspace& w) {
  return w.blockShown() && w.blockBegin() < w.blockEnd() && w.blockBegin() >= w.textStart() &&
         w.blockEnd() < w.textEnd();
}

// Reads the file into the room at P, up to `room` bytes; gives the count, or
// -1 after a read error.
int readInto(Workspace& w, int fd, TextPos P, int room) {
  int got = 0;
  while (got < room) {
    ssize_t n =
        files().read(fd, &w.at(static_cast<TextPos>(P + got)), static_cast<size_t>(room - got));
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<int>(n);
  }
  return got;
}

}  // namespace

void WriteBlock(Workspace& w) {
  if (!w.blockShown()) return;
  // Stored and loaded again to bring the in-line marks up to date; the row
  // is drawn again when storing moved them.
  storeLine(w);
  if (loadLine(w)) drawCursorRow(w);
  if (!validBlock(w)) return;
  prepareBlockTarget(w);
  if (loadLine(w)) drawCursorRow(w);
  for (;;) {
    if (!askBlockFilePath(w, "Write block to file")) return;
    std::string path = w.pathBuffer;
    // Any file of that name is asked about, also one we may not read.
    struct stat existing;
    if (files().lstat(path, existing) == 0) {
      clearMessageLine(w);
      printStatusText(w, "Overwrite old ");
      writeZTextUpper(w, w.pathBuffer);
      if (!askYesNo(w)) continue;
    }
    clearMessageLine(w);
    size_t n = static_cast<size_t>(w.blockEnd() - w.blockBegin());
    const uint8_t* data = &w.at(w.blockBegin());
    WriteResult result;
    {
      EndMarkBehindBlock mark(w);
      int stream = standardStreamOf(path);
      if (stream >= 0) {
        // A standard stream gets the block alone, written to the stream.
        result = platform::writeAll(stream, data, n) == n ? WriteResult::kWritten
                                                          : WriteResult::kDiskFull;
      } else {
        result = writeBlockFile(path, data, n + 1, n);
      }
    }
    if (result == WriteResult::kCannotCreate) {
      showPathMessage(w, "Unable to create ");
      continue;
    }
    if (result == WriteResult::kDiskFull) {
      printMessageText(w, "Disk full");
      waitEsc(w);
    }
    return;
  }
}

void ReadBlock(Workspace& w) {
  for (;;) {
    if (!askBlockFilePath(w, "Read block from file")) return;
    OpenFile in(files().open(w.pathBuffer, O_RDONLY | O_NOCTTY));
    if (!in.ok()) {
      if (errno == ENOENT || errno == ENOTDIR) {
        showPathMessage(w, "File ", " not found");
      } else {
        showPathMessage(w, "Error reading file ");
      }
      continue;
    }
    setModified(w);
    prepareBlockTarget(w);
    TextPos P = w.blockInsertPos;
    int room = w.spaceEnd() - w.textEnd() - kReadReserve;
    if (room <= 0) {
      in.close();
      failCommand(w, "ERROR: Out of space");
    }
    resizeText(w, P, room);
    w.readGapEnd = static_cast<TextPos>(P + room);
    int got = readInto(w, in.fd(), P, room);
    in.close();
    if (got < 0) {
      resizeText(w, P, -room);
      showPathMessage(w, "Error reading file ");
      return;
    }
    if (got == room) {
      resizeText(w, P, -room);
      showMessageAndWait(w, "ERROR: Out of space");
      return;
    }
    const void* mark = std::memchr(&w.at(P), kEndOfFile, static_cast<size_t>(got));
    int length = mark ? static_cast<int>(static_cast<const uint8_t*>(mark) - &w.at(P)) : got;
    TextPos dataEnd = static_cast<TextPos>(P + length);
    w.blockBegin() = P;
    w.blockEnd() = dataEnd;
    w.modeFlags() |= mode::kBlockShown;
    resizeText(w, dataEnd, -(w.readGapEnd - dataEnd));
    gotoTextPos(w, w.blockBegin());
    drawCursorRow(w);
    markAllRows(w);
    return;
  }
}

void PrintBlock(Workspace& w) {
  storeLine(w);
  openMessageLine(w);
  printStatusText(w, "Printing");
  TextPos from = w.textStart(), to = w.textEnd();
  if (validBlock(w)) {
    from = w.blockBegin();
    to = w.blockEnd();
  }
  platform::PrintJob job;
  if (!job.open()) {
    showMessageAndWait(w, "No printer available", false);
    return;
  }
  for (TextPos p = from; p < to; ++p) {
    job.put(w.at(p));
    if (keyAvailable(w)) {
      getKey(w);
      break;
    }
  }
  if (!job.close()) showMessageAndWait(w, "Printer error", false);
}

}  // namespace kavrin::engine
