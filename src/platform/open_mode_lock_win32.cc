// The open-mode lock of a table file on Windows: LockFileEx on one byte far
// beyond the bytes SQLite locks, shared or exclusive, never waiting. Windows
// keeps each lock with its own handle (closing one handle never drops the
// locks of another), so no descriptors are pooled as on POSIX.
#include "platform/open_mode_lock.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>

#include "platform/file_system.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

int OpenModeLock::Acquire(const std::string& path, LockMode mode, bool writable) {
  Release();
  if (mode == LockMode::kExclusive) writable = true;
  const HANDLE handle = ::CreateFileW(LongPath(path).c_str(),
                                      GENERIC_READ | (writable ? GENERIC_WRITE : 0),
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoOfWin32(::GetLastError());
  // Far beyond SQLite's lock bytes (1 GiB + 512), so the two never meet.
  OVERLAPPED at = {};
  at.OffsetHigh = 0x7F;
  at.Offset = 0xFFFFFF00;
  const DWORD flags =
      LOCKFILE_FAIL_IMMEDIATELY | (mode == LockMode::kExclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (!::LockFileEx(handle, flags, 0, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    return (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) ? EAGAIN
                                                                         : ErrnoOfWin32(error);
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0) {
    ::CloseHandle(handle);
    return EMFILE;
  }
  fd_.reset(fd);
  return 0;
}

void OpenModeLock::Release() {
  // Closing the handle gives its lock up.
  fd_.reset();
}

}  // namespace platform
