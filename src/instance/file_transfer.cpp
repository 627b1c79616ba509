// Moving the edited file between the disk and the text area: Load and Save.
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "instance/editor_instance.h"
#include "instance/file_names.h"
#include "platform/end_mark.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"

namespace kavrin::instance {

namespace {

using platform::ReadResult;

// The most bytes a file can have whose text fits in `room` bytes: each
// character may take four bytes in UTF-8, and a byte-order mark and the
// bytes behind an end-of-file mark near the end are not part of the text.
size_t mostFileBytes(size_t room) {
  return 4 * room + 3 + platform::kEndMarkSpan;
}

// 65000 as "65,000".
std::string groupedNumber(size_t n) {
  // Built by appending: g++ 12 at -O3 warns falsely (-Wrestrict) of insert.
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace

std::string diskBytes(std::string_view held, const FileForm& form, const platform::CharMap& map) {
  std::string bytes = platform::toDisk(held, form, map);
  platform::appendEndMark(bytes, form.endMark);
  return bytes;
}

LoadResult EditorInstance::Load(std::string_view name) {
  loadProblem_.clear();
  // A new text starts without a history.
  if (engine::ChangeHistory* h = history()) h->clear();
  std::string full = NormaliseName(name, defaultExtension());
  if (full.size() >= kFileNameSize) {
    params.fileName[0] = '\0';
    loadProblem_ = " (the name is too long)";
    return kUnreadable;
  }
  std::memcpy(params.fileName, full.c_str(), full.size() + 1);
  onDisk_.reset();

  uint8_t* t = text();
  const size_t room = params.spaceEnd.value();
  std::string bytes;
  struct stat opened;
  switch (platform::readRegularFile(full, mostFileBytes(room), bytes, &opened)) {
    case ReadResult::kRead:
      onDisk_ = platform::identityOf(opened);
      break;
    case ReadResult::kMissing:
      params.textEnd = engine::TextPos();
      t[0] = 0;
      form = takeAsItStands ? FileForm::asItStands() : FileForm{};
      charMap().reset(form.characters == Characters::kUtf8);
      return kNewFile;
    case ReadResult::kNotRegular:
      loadProblem_ = " (not a regular file)";
      return kUnreadable;
    case ReadResult::kFailed:
      // Only a missing file starts empty; one that exists but cannot be
      // read must not be shown (and then saved) as an empty text.
      loadProblem_ = std::string(" (") + std::strerror(errno) + ")";
      return kUnreadable;
    case ReadResult::kTooLarge:
      loadProblem_ = " (more than " + groupedNumber(mostFileBytes(room)) + " bytes; the limit is " +
                     groupedNumber(room) + ")";
      return kTooLarge;
  }

  // The end-of-file cut comes first: the form and the size limit are those
  // of the text in front of the mark.
  const platform::MarkedText cut = platform::cutAtEndMark(bytes);
  const std::string_view kept = cut.text;
  platform::CharMap map;
  const FileForm found =
      takeAsItStands ? FileForm::asItStands() : platform::detectForm(kept, cut.marked, map);
  const size_t held = platform::heldSize(kept, found);
  if (held > room) {
    loadProblem_ =
        " (" + groupedNumber(held) + " bytes as edited; the limit is " + groupedNumber(room) + ")";
    return kTooLarge;
  }
  platform::toHeld(kept, found, map, t);
  form = found;
  charMap() = map;
  params.textEnd = engine::TextPos(static_cast<int>(held));
  t[held] = 0;
  return kLoaded;
}

void EditorInstance::SetStartMessage(std::string_view message) {
  startMessage_ = message;
}

uint16_t EditorInstance::OffsetOfFilePlace(uint32_t line, uint32_t byteColumn) const {
  if (!params.textBase) return 0;
  std::string_view held(reinterpret_cast<const char*>(params.textBase + params.textStart.value()),
                        params.textEnd.value());
  return static_cast<uint16_t>(
      platform::heldOffsetOfFilePlace(held, form, charMap(), line, byteColumn));
}

SaveResult EditorInstance::Save(bool makeBackup, SaveReport* report) {
  std::string name(params.fileName);
  std::string bytes =
      diskBytes(std::string_view(reinterpret_cast<const char*>(text()), params.textEnd.value()),
                form, charMap());
  const size_t count = bytes.size();
  std::function<std::string(const std::string&)> backup;
  if (makeBackup) backup = [](const std::string& target) { return BackupName(target); };
  SaveResult result = kSaved;
  switch (platform::replaceContents(name, reinterpret_cast<const uint8_t*>(bytes.data()), count,
                                    count, backup, report)) {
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
  if (result == kSaved) {
    params.modified = 0;
    // Undoing back to the text as saved leaves it unmodified again.
    if (engine::ChangeHistory* h = history()) h->markClean();
    onDisk_ = platform::lookUpName(name).identity;
  }
  return result;
}

bool EditorInstance::EndsEarlyWhenLoaded() const {
  if (!params.textBase) return false;
  const std::string_view held(
      reinterpret_cast<const char*>(params.textBase + params.textStart.value()),
      params.textEnd.value());
  return platform::endsEarlyWhenRead(platform::toDisk(held, form, charMap()), form.endMark);
}

bool EditorInstance::ChangedOnDisk() const {
  // A name that cannot be looked at may stand for anything now: asked about
  // as a change, never taken for a file still missing.
  const platform::NameLookup now = platform::lookUpName(params.fileName);
  return now.cannotTell || now.identity != onDisk_;
}

}  // namespace kavrin::instance
