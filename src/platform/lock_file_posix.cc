/*
 * Takes the whole-file lock with an open-file-description lock, so the lock conflicts with any
 * other open of the file, even one in this process, and closing the descriptor gives it up. Once
 * locked, the path is checked again to make sure it still names the locked file.
 */
#include "platform/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace platform {

Status LockFile::TryAcquire(std::string_view path) {
  Release();
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return Status(kInvalidName, "Invalid file name");
  }
  // Removed and made again by someone else while we locked it: the lock
  // would be on a file nobody else locks any more, so try again.
  for (int attempt = 0; attempt < 10; ++attempt) {
    // The path is resolved again on each attempt, in case what it names has changed.
    const std::string resolved = ResolvePath(path);
    UniqueFd fd(::open(resolved.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid()) return Status::FromErrno(errno);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // A zero-length lock from offset 0 covers the whole file, however large it grows.
    if (::fcntl(fd.get(), F_OFD_SETLK, &lock) != 0) {
      const int err = errno;
      if (err == EAGAIN || err == EACCES) return Status(kLockViolation, "The file is locked");
      if (err == EINVAL || err == ENOLCK || err == EOPNOTSUPP) {
        return Status(kNotSupported, "The file system keeps no locks");
      }
      return Status::FromErrno(err);
    }
    // The same device and inode mean the path still names the file that holds our lock; otherwise
    // fd closes here and the loop tries again, at most ten times.
    struct stat held, current;
    if (::fstat(fd.get(), &held) == 0 && ::stat(resolved.c_str(), &current) == 0 &&
        held.st_dev == current.st_dev && held.st_ino == current.st_ino) {
      fd_ = std::move(fd);
      return Status::Ok();
    }
  }
  return Status(kLockViolation, "The file kept changing while it was being locked");
}

// Closing the descriptor drops the lock.
void LockFile::Release() { fd_.reset(); }

}  // namespace platform
