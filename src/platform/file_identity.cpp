/*
 * Takes a file's identity from its stat data and compares two such identities.
 */
#include "platform/file_identity.h"

#include <cerrno>

#include "platform/file_service.h"

namespace kavrin::platform {

bool FileIdentity::operator==(const FileIdentity& other) const {
  if (device != other.device || inode != other.inode || regular != other.regular) return false;
  // Size and time count for regular files only; both time fields must match, so a rewrite within
  // the same second can still show.
  return !regular || (size == other.size && modified.tv_sec == other.modified.tv_sec &&
                      modified.tv_nsec == other.modified.tv_nsec);
}

FileIdentity identityOf(const struct stat& st) {
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, S_ISREG(st.st_mode)};
}

NameLookup lookUpName(const std::string& path) {
  struct stat st;
  if (files().stat(path, st) == 0) return {identityOf(st), false};
  // errno is still the one the failed stat left.
  return {std::nullopt, errno != ENOENT && errno != ENOTDIR};
}

}  // namespace kavrin::platform
