// Replacing a file's contents so that a failure at any step leaves the old
// contents as they were: the save of the edited file and the writing of block
// files both go through here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kavrin::platform {

// The directory part of a path ("." for a bare name).
std::string directoryOf(const std::string& path);
std::string joinPath(const std::string& dir, const std::string& name);
// Follows symbolic links in the last component by reading them, so that a
// write through a link replaces the file it names and the link stays. It
// skips the kernel's rules for following links: use it only for a name the
// kernel has followed (opened) already, and check it leads to that file.
std::string resolveLinks(const std::string& path);
// Writes as much as goes through the file service; gives the count written.
size_t writeAll(int fd, const uint8_t* data, size_t count);
// Creates a new, empty file in `dir` that nothing else names; gives its
// descriptor (or -1) and its name.
int createTemporary(const std::string& dir, mode_t mode, std::string& name);

enum class ReplaceResult { kReplaced, kCannotCreate, kWriteFailed, kFinishFailed };

// What a replacement did beside its result: the backup, and after a failure
// where the previous contents are.
struct ReplaceReport {
  // The name stood for a regular file before: there were previous contents.
  bool hadPrevious = false;
  // A backup with the previous contents exists under the backup name.
  bool backupMade = false;
  // Why no backup was made, when one was asked for and none was: a phrase
  // such as "notes.BAK is a directory".
  std::string noBackup;
  // After a failure, the file that holds the previous contents when they are
  // no longer under the name; empty when the name holds them as before (or,
  // for a new file, when there were none).
  std::string previousAt;
};

// Writes `count` bytes as the new contents of the file `path` names; the
// write counts when at least `mustArrive` of them arrived. Symbolic links are
// followed as the kernel follows them (a link it refuses, such as one that
// another user planted in a sticky directory, gives kCannotCreate), so the
// link stays and its target changes.
//
// An existing regular file keeps what makes it the same file: its owner,
// group, mode, ACLs and other extended attributes, its hard links. Where a
// new file can be given all of them, the text goes to a new file beside it,
// flushed, that is then renamed over the name; the old file never stands cut
// short. Where it cannot (more links than one, an owner or group the user
// cannot give, an attribute that does not copy, a directory that takes no
// new file, a rename refused for a mounted file), the old file is written in
// place, but only after a complete, flushed copy of its bytes exists: the
// backup when one is asked for, else a temporary copy removed afterwards. A
// failed write in place puts the old bytes back from the copy, or keeps the
// copy and names it in the report.
//
// A new file is written beside the name and renamed into place. Devices and
// pipes are written in place, never renamed, deleted or backed up; they are
// opened without waiting, so that a pipe nobody reads fails at once.
//
// When `backupNameFor` is given, the old regular file's bytes stay under the
// name it gives for the resolved target (a name equal to the target keeps no
// backup); `report` says whether a backup was made, and why not.
ReplaceResult replaceContents(
    const std::string& path, const uint8_t* data, size_t count, size_t mustArrive,
    const std::function<std::string(const std::string&)>& backupNameFor = {},
    ReplaceReport* report = nullptr);

// The name a file that replaces `path` is written under (made beside it and
// renamed over it): `path` itself, or for a link the kernel follows for this
// user the file it leads to, so that the link stays. Nothing, with errno
// set, when the kernel will not follow it (EACCES) or it changed meanwhile.
std::optional<std::string> replacementName(const std::string& path);

// For a name that is a symbolic link the kernel follows for this user: the
// full name of the file it leads to. "" for any other name, and for a link
// the kernel will not follow or that leads nowhere.
std::string linkLeadsTo(const std::string& path);

// False when replaceContents would surely refuse `path` now, as access(2)
// tells for this user and this file system (a read-only mount included): a
// regular file needs write permission on itself and on its directory, a new
// file on the directory, a device or pipe on itself. Changes nothing.
bool mayReplace(const std::string& path);

}  // namespace kavrin::platform
