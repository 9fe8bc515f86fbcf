// Lock files on Windows: LockFileEx on the file's first byte, which Windows
// gives up with the handle however the program ends, and which the file
// servers honour for the other computers too.
#include "platform/lock_file.h"

#include <fcntl.h>
#include <io.h>

#include <string>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

Status LockFile::TryAcquire(std::string_view path) {
  Release();
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    return Status(kInvalidName, "Invalid file name");
  }
  const std::string resolved = ResolvePath(path);
  // Shared for reading and writing, not for removal: while we hold it, the
  // file cannot be replaced by another of the same name.
  const HANDLE handle = ::CreateFileW(LongPath(resolved).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // Someone removing the file at this moment holds it for deletion.
    if (error == ERROR_SHARING_VIOLATION) return Status(kLockViolation, "The file is locked");
    return StatusOfWin32(error);
  }
  OVERLAPPED at = {};
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      return Status(kLockViolation, "The file is locked");
    }
    if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) {
      return Status(kNotSupported, "The file system keeps no locks");
    }
    return StatusOfWin32(error);
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
  if (fd < 0) {
    ::CloseHandle(handle);
    return StatusOfWin32(ERROR_TOO_MANY_OPEN_FILES);
  }
  fd_.reset(fd);
  return Status::Ok();
}

void LockFile::Release() { fd_.reset(); }

}  // namespace platform
