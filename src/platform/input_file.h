// A file opened for reading alone, read in pieces and sought through: what a
// reader of a large file needs without holding it whole in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/status.h"
#include "platform/unique_fd.h"

namespace platform {

enum class SeekFrom { kStart, kCurrent, kEnd };

class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens path for reading without waiting on what is no regular file (a
  // FIFO would wait for a writer). Anything opens; regular() tells whether
  // it is a plain file, size() its size then.
  Status Open(const std::string& path);
  bool regular() const { return regular_; }
  std::uint64_t size() const { return size_; }
  bool is_open() const { return fd_.valid(); }
  // Reads up to size bytes: how many were read (0 at the end), or -1 on a
  // failure of the disk. An interrupted read is tried again.
  std::int64_t Read(void* buffer, std::size_t size);
  // Moves the read position: the new position, or -1.
  std::int64_t Seek(std::int64_t offset, SeekFrom from);
  void Close() { fd_.reset(); }

 private:
  UniqueFd fd_;
  bool regular_ = false;
  std::uint64_t size_ = 0;
};

}  // namespace platform
