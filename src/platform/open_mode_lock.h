// The open-mode lock of a table file: a shared open holds a read lock, an
// exclusive open a write lock, on one byte far beyond the bytes SQLite locks,
// through open-file-description locks (F_OFD_SETLK), never waiting.
//
// A POSIX close() drops every lock the process holds on the file, SQLite's
// own among them. So the descriptor of a lock is opened once and kept while
// any connection of this process to the same file may be open: a released
// lock's descriptor waits in a per-file pool and is closed only when the last
// lock on that file is released.
#pragma once

#include <cstdint>

#include <string>

#include "platform/unique_fd.h"

namespace platform {

enum class LockMode { kShared, kExclusive };

class OpenModeLock {
 public:
  OpenModeLock() = default;
  ~OpenModeLock() { Release(); }
  OpenModeLock(const OpenModeLock&) = delete;
  OpenModeLock& operator=(const OpenModeLock&) = delete;

  // Takes the lock on the file at path without waiting. writable asks for a
  // descriptor open for writing (an exclusive lock always needs one). Returns
  // 0, or an errno value: EAGAIN when another open holds a conflicting lock,
  // the open's errno otherwise.
  int Acquire(const std::string& path, LockMode mode, bool writable);
  // Gives the lock up; nothing when none is held.
  void Release();
  bool held() const { return fd_.valid(); }

 private:
  UniqueFd fd_;
  std::uint64_t device_ = 0;
  std::uint64_t inode_ = 0;
};

}  // namespace platform
