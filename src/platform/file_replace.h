// Replacing a file's contents so that a failure at any step leaves the old
// contents as they were: the save of the edited file and the writing of block
// files both go through here.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kavrin::platform {

// The directory part of a path ("." for a bare name).
std::string directoryOf(const std::string& path);
std::string joinPath(const std::string& dir, const std::string& name);
// Follows symbolic links in the last component, so that a write through a
// link replaces the file it names and the link stays.
std::string resolveLinks(const std::string& path);
// Writes as much as goes through the file service; gives the count written.
size_t writeAll(int fd, const uint8_t* data, size_t count);
// Creates a new, empty file in `dir` that nothing else names; gives its
// descriptor (or -1) and its name.
int createTemporary(const std::string& dir, mode_t mode, std::string& name);

enum class ReplaceResult { kReplaced, kCannotCreate, kWriteFailed, kFinishFailed };

// Writes `count` bytes as the new contents of the file `path` names; the
// write counts when at least `mustArrive` of them arrived. A regular file
// (new or old) is written to a temporary file beside it, flushed, given the
// old file's mode (and owner where possible) and only then renamed over the
// name. Devices and pipes are written in place and never renamed or deleted.
// When `backupNameFor` is given, the old regular file keeps the name it gives
// for the resolved target (a name equal to the target keeps no backup).
ReplaceResult replaceContents(
    const std::string& path, const uint8_t* data, size_t count, size_t mustArrive,
    const std::function<std::string(const std::string&)>& backupNameFor = {});

// False when replaceContents would surely refuse `path` now, as access(2)
// tells for this user and this file system (a read-only mount included): a
// regular file needs write permission on itself and on its directory, a new
// file on the directory, a device or pipe on itself. Changes nothing.
bool mayReplace(const std::string& path);

}  // namespace kavrin::platform
