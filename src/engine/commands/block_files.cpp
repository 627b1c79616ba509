#include "engine/commands/block_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/commands/block_ops.h"
#include "engine/commands/edit_commands.h"
#include "engine/screen/key_reading.h"
#include "engine/screen/message_line.h"
#include "engine/screen/prompt_input.h"
#include "engine/screen/window.h"
#include "engine/text/line_buffer.h"
#include "engine/text/text_store.h"
#include "platform/cp437.h"
#include "platform/end_mark.h"
#include "platform/file_form.h"
#include "platform/file_names.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/file_service.h"
#include "platform/printer.h"

namespace kavrin::engine {

namespace {

using platform::files;
using platform::FileService;

// The room a file read leaves free in the text.
constexpr int kReadReserve = 500;
// Asked before writing a block that would not be read back whole.
constexpr const char* kEndsEarlyQuestion =
    "A ^Z near its end cuts the block when read back. Write it";

enum class PathResult { kComposed, kEmpty, kTooLong };

// The name typed in text bytes as a Linux name holds it: each byte from 80h
// up as its character in UTF-8, so that a typed "é" names "é".
std::string nameFromTyped(const platform::CharMap& map, std::string_view typed) {
  std::string name;
  for (char c : typed) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      name.push_back(c);
    } else {
      platform::appendUtf8(name, map.charOf(b));
    }
  }
  return name;
}

// Composes pathBuffer from blockFileName: the current directory, "/" and the
// name as typed (a name starting with "/" as it is), the default extension
// added to a base name without a dot. Blanks, punctuation and control
// characters are ordinary in Linux names. Where a deep current directory
// leaves pathBuffer no room for the whole path, the name is kept as typed,
// which the system resolves against the same directory. A name that
// pathBuffer cannot hold even so is refused, never cut.
PathResult composePath(Workspace& w) {
  std::string_view answer(reinterpret_cast<const char*>(w.blockFileName.chars),
                          w.blockFileName.length);
  // No Linux name holds a NUL (^P ^@ can put one in the answer): the name
  // ends there, as the path's C string would end it anyway.
  answer = answer.substr(0, answer.find('\0'));
  if (answer.empty()) return PathResult::kEmpty;
  const std::string typed = nameFromTyped(textChars(w), answer);
  const std::string_view ext = w.setup.defaultExt ? w.setup.defaultExt : "";
  std::string path = platform::composeFullName(typed, ext);
  if (path.size() + 1 > sizeof w.pathBuffer && typed.front() != '/') {
    path = typed;
    if (platform::baseNameOf(path).find('.') == std::string_view::npos) path += ext;
  }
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
    promptInput(w, prompt, w.blockFileName, AnswerBytes::kAny, true);
    if (w.blockFileName.length == 0) return false;
    PathResult composed = composePath(w);
    if (composed == PathResult::kEmpty) return false;
    if (composed == PathResult::kComposed) return true;
    showMessageAndWait(w, "File name too long", false);
  }
}

// Shows a message with the path (upper-cased) and waits for Esc.
void showPathMessage(Workspace& w, const char* before, const char* after = "") {
  showMessageAndWait(w, {before, MessagePart::name(w.pathBuffer), after}, false);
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

bool validBlock(Workspace& w) {
  return w.blockShown() && w.blockBegin() < w.blockEnd() && w.blockBegin() >= w.textStart() &&
         w.blockEnd() < w.textEnd();
}

// The most bytes a block file can have whose text fits in `free` bytes: a
// character may take four bytes in UTF-8, a byte-order mark three, and the
// bytes behind an end-of-file mark near the end are not part of the text.
size_t mostBlockFileBytes(size_t free) {
  return 4 * free + 3 + platform::kEndMarkSpan;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A block file's bytes as the text takes them: their form, and the bytes
// to translate (the file's, or made from them).
struct BlockSource {
  platform::FileForm form;
  std::string_view bytes;
  std::string made;  // where `bytes` lies when the file's bytes were widened
};

// How a block file's bytes come into the text, by the rules of loading.
// Into a UTF-8 text every character comes as itself: a UTF-8 file's
// characters, or a byte file's PC characters, each through the text's map.
// Into a text kept as bytes, UTF-8 that needs characters outside the PC set
// comes as it stands, so that its characters stay UTF-8.
void takeBlockSource(const platform::FileForm& textForm, const platform::CharMap& textMap,
                     std::string_view data, bool marked, BlockSource& source) {
  platform::CharMap blockMap;
  platform::FileForm& form = source.form;
  form = platform::detectForm(data, marked, blockMap);
  source.bytes = data;
  if (textMap.takesCharacters()) {
    if (form.characters == platform::Characters::kBytes && !form.foreignUtf8) {
      for (char c : data) {
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x80)
          source.made.push_back(c);
        else
          platform::appendUtf8(source.made, platform::cp437ToUnicode(b));
      }
      source.bytes = source.made;
    } else {
      form.byteOrderMark = data.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    }
    form.characters = platform::Characters::kUtf8;
    return;
  }
  if (form.characters == platform::Characters::kUtf8 &&
      (textForm.foreignUtf8 || blockMap.givenCount() > 0)) {
    form.characters = platform::Characters::kBytes;
    form.byteOrderMark = false;
  }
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
    // Any file of that name is asked about, also one we may not read; for a
    // link, the question names the file it leads to, which is the one
    // written over.
    struct stat existing;
    if (files().lstat(path, existing) == 0) {
      const std::string leadsTo = platform::linkLeadsTo(path);
      showLabel(
          w,
          {"Overwrite old ", MessagePart::name(leadsTo.empty() ? w.pathBuffer : leadsTo.c_str())},
          false);
      if (!askYesNo(w)) continue;
    }
    clearMessageLine(w);
    // The block goes out in the edited file's form, as a save would write it.
    const std::string_view block(reinterpret_cast<const char*>(&w.at(w.blockBegin())),
                                 static_cast<size_t>(w.blockEnd() - w.blockBegin()));
    WriteResult result;
    int stream = standardStreamOf(path);
    if (stream >= 0) {
      // A standard stream gets the block alone, written to the stream.
      platform::FileForm plain = w.fileForm;
      plain.byteOrderMark = false;
      const std::string bytes = platform::toDisk(block, plain, textChars(w));
      result = platform::writeAll(stream, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  bytes.size()) == bytes.size()
                   ? WriteResult::kWritten
                   : WriteResult::kDiskFull;
    } else {
      std::string bytes = platform::toDisk(block, w.fileForm, textChars(w));
      // Read back, the block would end at its own ^Z: the user decides.
      if (platform::endsEarlyWhenRead(bytes, w.fileForm.endMark)) {
        showLabel(w, {kEndsEarlyQuestion}, false);
        if (!askYesNo(w)) return;
        clearMessageLine(w);
      }
      const size_t mustArrive = bytes.size();
      platform::appendEndMark(bytes, w.fileForm.endMark);
      result = writeBlockFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                              mustArrive);
    }
    if (result == WriteResult::kCannotCreate) {
      showPathMessage(w, "Unable to create ");
      continue;
    }
    if (result == WriteResult::kDiskFull) showMessageAndWait(w, "Disk full", false);
    return;
  }
}

void ReadBlock(Workspace& w) {
  if (splitsCharacter(w)) return;
  for (;;) {
    if (!askBlockFilePath(w, "Read block from file")) return;
    // Read whole before anything changes: the file's form is decided on all
    // of it. Storing the line below only takes room, so the room now bounds
    // what can fit.
    std::string bytes;
    const size_t free = static_cast<size_t>(std::max(0, w.spaceEnd() - w.textEnd()));
    platform::ReadResult read =
        platform::readRegularFile(w.pathBuffer, mostBlockFileBytes(free), bytes);
    if (read == platform::ReadResult::kMissing) {
      showPathMessage(w, "File ", " not found");
      continue;
    }
    if (read == platform::ReadResult::kNotRegular || read == platform::ReadResult::kFailed) {
      // A pipe, a terminal or a device is never read: it could wait forever.
      showPathMessage(w, "Error reading file ");
      return;
    }
    setModified(w);
    prepareBlockTarget(w);
    TextPos P = w.blockInsertPos;
    int room = w.spaceEnd() - w.textEnd() - kReadReserve;
    if (room <= 0) {
      failCommand(w, "ERROR: Out of space");
    }
    // The same end-of-file cut as the edited file's.
    const platform::MarkedText cut = platform::cutAtEndMark(bytes);
    const std::string_view data = cut.text;
    BlockSource source;
    platform::CharMap& textMap = textChars(w);
    takeBlockSource(w.fileForm, textMap, data, cut.marked, source);
    const size_t held = platform::heldSize(source.bytes, source.form);
    if (read == platform::ReadResult::kTooLarge || held >= static_cast<size_t>(room)) {
      showMessageAndWait(w, "ERROR: Out of space");
      return;
    }
    // The block's characters all find a byte in the text's map, or none of
    // the block comes in.
    platform::CharMap map = textMap;
    if (source.form.characters == platform::Characters::kUtf8) {
      std::string_view body = source.bytes;
      if (source.form.byteOrderMark) body.remove_prefix(kByteOrderMark.size());
      if (!platform::takeAll(map, body)) {
        showMessageAndWait(w, "ERROR: No room in the text for the block's characters");
        return;
      }
    }
    if (held > 0) {
      resizeText(w, P, static_cast<int>(held));
      platform::toHeld(source.bytes, source.form, map, &w.at(P));
    }
    textMap = map;
    w.blockBegin() = P;
    w.blockEnd() = P + static_cast<int>(held);
    w.modeFlags() |= mode::kBlockShown;
    gotoTextPos(w, w.blockBegin());
    drawCursorRow(w);
    markAllRows(w);
    return;
  }
}

void PrintBlock(Workspace& w) {
  storeLine(w);
  showLabel(w, {"Printing"});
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
