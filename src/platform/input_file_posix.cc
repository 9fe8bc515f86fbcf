/*
 * Opens a file for reading without blocking on a FIFO, records whether it is regular and its size,
 * then clears O_NONBLOCK so later reads wait as usual. Read retries on EINTR, and Seek maps
 * SeekFrom onto lseek's whence; both return -1 until Open succeeds.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

Status InputFile::Open(const std::string& path) {
  // Closing first means a failed Open leaves no earlier file open.
  Close();
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return Status::FromErrno(errno);
  struct stat info = {};
  if (::fstat(fd.get(), &info) != 0) return Status::FromErrno(errno);
  regular_ = S_ISREG(info.st_mode);
  size_ = regular_ ? static_cast<std::uint64_t>(info.st_size) : 0;
  // Reads of a regular file wait for the disk as usual.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  // If F_GETFL fails, the descriptor stays non-blocking.
  if (flags >= 0) (void)::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  fd_ = std::move(fd);
  return Status::Ok();
}

std::int64_t InputFile::Read(void* buffer, std::size_t size) {
  if (!fd_.valid()) return -1;
  ssize_t n;
  do {
    n = ::read(fd_.get(), buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

std::int64_t InputFile::Seek(std::int64_t offset, SeekFrom from) {
  if (!fd_.valid()) return -1;
  const int whence = from == SeekFrom::kStart ? SEEK_SET : from == SeekFrom::kCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(fd_.get(), static_cast<off_t>(offset), whence);
}

}  // namespace platform
