// What tells a file on the disk apart from any other and from its own earlier
// versions: the file a name stood for when it was read, compared with the one
// it stands for when it is about to be written.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace kavrin::platform {

// Device and inode name the file; size and modification time tell whether
// it was written since. For a device or a pipe only the first two count.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool regular = true;

  bool operator==(const FileIdentity& other) const;
};

FileIdentity identityOf(const struct stat& st);

// What the name `path` stands for, its links followed by the kernel's rules.
struct NameLookup {
  // The file it names; nothing when no file has that name (ENOENT, ENOTDIR)
  // or when it cannot be told.
  std::optional<FileIdentity> identity;
  // The name could not be looked at (EACCES: a directory that may not be
  // searched, a link the kernel will not follow for this user; EIO ...):
  // whether a file stands there is unknown, which is never "missing".
  bool cannotTell = false;
};
NameLookup lookUpName(const std::string& path);

}  // namespace kavrin::platform
