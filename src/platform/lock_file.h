// An exclusive lock on a file of its own in a shared folder, through which
// programs on several computers take turns on work that must not run twice
// at once (a check followed by a write). The file is created when missing
// and left in place; the lock goes with the open file, so a program that
// ends in any way gives it up.
#pragma once

#include <string_view>

#include "platform/status.h"
#include "platform/unique_fd.h"

namespace platform {

class LockFile {
 public:
  LockFile() = default;
  ~LockFile() { Release(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // Takes the lock on path without waiting. kLockViolation while another
  // holder has it (another process, or another LockFile of this one);
  // kNotSupported on a file system that keeps no locks; the error of
  // creating or opening the file otherwise.
  Status TryAcquire(std::string_view path);
  // Gives the lock up; nothing when none is held.
  void Release();
  bool held() const { return fd_.valid(); }

 private:
  UniqueFd fd_;
};

}  // namespace platform
