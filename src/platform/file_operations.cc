// Whole files read, written and appended to: the same on every system, the
// calls beneath going through FileSystem and the helpers of
// file_system_detail.h.
#include <fcntl.h>

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/path.h"

namespace platform {

using namespace detail;

Status ReadFile(std::string_view path, std::string* contents) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  UniqueFd fd;
  struct stat st;
  if (Status opened = OpenRegularForReading(DefaultFileSystem(), r, &fd, &st); !opened.ok()) {
    return opened;
  }
  std::string data;
  const Status s = ReadAll(fd.get(), &data);
  if (s.ok() && contents) *contents = std::move(data);
  return s;
}

namespace {

Status WriteWithFlags(std::string_view path, std::string_view contents, int mode_flag) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (IsReadOnlyFile(r)) return ReadOnlyError();
  // Said here rather than left to the open, whose error for a folder differs
  // from system to system.
  if (DirExists(r)) return Status(kAccessDenied, "Is a directory");
  FileSystem& fs = DefaultFileSystem();
  UniqueFd fd;
  if (const int err = fs.Open(r, O_WRONLY | O_CREAT | O_CLOEXEC | mode_flag, 0666, &fd); err != 0) {
    return ErrorFor(err, r);
  }
  Status s = WriteAll(fs, fd.get(), contents);
  if (const int err = fs.Close(std::move(fd)); err != 0 && s.ok()) s = Status::FromErrno(err);
  return s;
}

}  // namespace

Status WriteFile(std::string_view path, std::string_view contents) {
  return WriteWithFlags(path, contents, O_TRUNC);
}

Status AppendFile(std::string_view path, std::string_view contents) {
  return WriteWithFlags(path, contents, O_APPEND);
}

}  // namespace platform
