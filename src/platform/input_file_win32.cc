// A file opened for reading alone, on Windows.
#include "platform/input_file.h"

#include <fcntl.h>
#include <io.h>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

namespace {

// The handle behind a C runtime descriptor; the descriptor stays the owner, so the handle is never
// closed here.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

// Close runs first, so a failed open leaves the object closed rather than holding the previous
// file.
Status InputFile::Open(const std::string& path) {
  Close();
  UniqueFd fd;
  if (const int err = DefaultFileSystem().Open(path, O_RDONLY | O_CLOEXEC, 0, &fd); err != 0) {
    return Status::FromErrno(err);
  }
  const HANDLE handle = HandleOf(fd.get());
  // Only disk files report a size; pipes and devices get regular_ false and size_ 0, as does a
  // disk file whose size query fails.
  regular_ = ::GetFileType(handle) == FILE_TYPE_DISK;
  LARGE_INTEGER size = {};
  size_ = regular_ && ::GetFileSizeEx(handle, &size) ? static_cast<std::uint64_t>(size.QuadPart) : 0;
  // fd_ is set only after every step has succeeded.
  fd_ = std::move(fd);
  return Status::Ok();
}

std::int64_t InputFile::Read(void* buffer, std::size_t size) {
  if (!fd_.valid()) return -1;
  std::size_t got = 0;
  if (DefaultFileSystem().Read(fd_.get(), buffer, size, &got) != 0) return -1;
  return static_cast<std::int64_t>(got);
}

std::int64_t InputFile::Seek(std::int64_t offset, SeekFrom from) {
  if (!fd_.valid()) return -1;
  // Any value other than kStart or kCurrent seeks from the end.
  const DWORD method = from == SeekFrom::kStart     ? FILE_BEGIN
                       : from == SeekFrom::kCurrent ? FILE_CURRENT
                                                    : FILE_END;
  LARGE_INTEGER distance;
  distance.QuadPart = offset;
  LARGE_INTEGER position = {};
  if (!::SetFilePointerEx(HandleOf(fd_.get()), distance, &position, method)) return -1;
  // On success this is the new position counted from the start of the file.
  return position.QuadPart;
}

}  // namespace platform
