// Another user on the same machine, for tests of what one user's files and
// links do to another's: the kernel's rule for links in sticky directories
// turned on for a test, and a link made as another user.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kavrin::testing {

// A user that owns nothing here.
inline constexpr uid_t kOtherUser = 1003;

// Turns fs.protected_symlinks on for the object's lifetime and puts the
// setting back afterwards. Tests that run at the same time take turns (a
// lock held for the lifetime), so that none puts back another's setting.
// on() is false where it cannot be set (not root, /proc/sys read-only): the
// test then skips.
class ProtectedSymlinks {
 public:
  ProtectedSymlinks()
      : lock_(::open("/tmp/kavrin-test-protected-symlinks.lock", O_RDWR | O_CREAT | O_CLOEXEC,
                     0600)) {
    if (lock_ < 0 || flock(lock_, LOCK_EX) != 0) return;
    std::ifstream in(kPath);
    if (!(in >> old_)) return;
    std::ofstream(kPath) << "1\n";
    std::ifstream again(kPath);
    std::string now;
    on_ = (again >> now) && now == "1";
  }
  ~ProtectedSymlinks() {
    if (!old_.empty()) std::ofstream(kPath) << old_ << "\n";
    if (lock_ >= 0) ::close(lock_);
  }
  ProtectedSymlinks(const ProtectedSymlinks&) = delete;
  ProtectedSymlinks& operator=(const ProtectedSymlinks&) = delete;
  bool on() const { return on_; }

 private:
  static constexpr const char* kPath = "/proc/sys/fs/protected_symlinks";
  int lock_;
  std::string old_;
  bool on_ = false;
};

// Makes the symbolic link `link` -> `target` as the user `uid` (its group
// the same number, no other groups); false when that cannot be done here.
inline bool linkAsUser(uid_t uid, const std::filesystem::path& target,
                       const std::filesystem::path& link) {
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
        setresuid(uid, uid, uid) != 0)
      _exit(2);
    _exit(symlink(target.c_str(), link.c_str()) == 0 ? 0 : 3);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace kavrin::testing
