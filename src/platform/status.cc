#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// One row per POSIX errno: the nearest Windows system error code, so that
// messages show the numbers the family's other computers show for the same
// failure, and the number the table driver gives it. That driver tells only
// a missing file or path and a refused one apart, and counts a file another
// program holds (EAGAIN, ETXTBSY) as refused, which callers retry; it does not
// know a missing lock service (ENOLCK), a busy mount point (EBUSY) or a link
// loop (ELOOP), which stay its general file-system error (0 here) rather
// than become a refusal that callers would retry for ever.
struct ErrnoRow {
  int err;
  int system;
  int table_driver;
};
constexpr ErrnoRow kErrnoRows[] = {
    {ENOENT, kFileNotFound, kFileNotFound},
    {ENOTDIR, kPathNotFound, kPathNotFound},
#ifdef ELOOP
    {ELOOP, kPathNotFound, 0},
#endif
    {EACCES, kAccessDenied, kAccessDenied},
    {EPERM, kAccessDenied, kAccessDenied},
    {EROFS, kAccessDenied, kAccessDenied},
    {EISDIR, kAccessDenied, kAccessDenied},
    {EBUSY, kSharingViolation, 0},
#ifdef ETXTBSY
    {ETXTBSY, kSharingViolation, kAccessDenied},
#endif
    {EAGAIN, kLockViolation, kAccessDenied},
    {EDEADLK, kLockViolation, 0},
    {ENOLCK, kLockViolation, 0},
    {EEXIST, kFileExists, 0},
    {EINVAL, kInvalidParameter, 0},
    {EBADF, kInvalidParameter, 0},
    {ENOSPC, kDiskFull, 0},
#ifdef EDQUOT
    {EDQUOT, kDiskFull, 0},
#endif
    {EFBIG, kDiskFull, 0},
    {ENOTEMPTY, kDirNotEmpty, 0},
    {ENAMETOOLONG, kFilenameTooLong, 0},
    {ENOSYS, kNotSupported, 0},
#ifdef EOPNOTSUPP
    {EOPNOTSUPP, kNotSupported, 0},
#endif
    {EXDEV, kNotSameDevice, 0},
    {EMFILE, kTooManyOpenFiles, 0},
    {ENFILE, kTooManyOpenFiles, 0},
    {ENOMEM, kNotEnoughMemory, 0},
    {ENOEXEC, kBadExeFormat, 0},
#ifdef ENOTCONN
    {ENOTCONN, kBadNetPath, 0},
#endif
#ifdef ESTALE
    {ESTALE, kBadNetPath, 0},
#endif
#ifdef EHOSTDOWN
    {EHOSTDOWN, kBadNetPath, 0},
#endif
#ifdef EHOSTUNREACH
    {EHOSTUNREACH, kBadNetPath, 0},
#endif
#ifdef ENETDOWN
    {ENETDOWN, kBadNetPath, 0},
#endif
#ifdef ENETUNREACH
    {ENETUNREACH, kBadNetPath, 0},
#endif
};

}  // namespace

int ErrorCodeOfErrno(int err, ErrorNumbering numbering) {
  if (err == 0) return kOk;
  for (const ErrnoRow& row : kErrnoRows) {
    if (row.err == err) {
      return numbering == ErrorNumbering::kSystem ? row.system : row.table_driver;
    }
  }
  return numbering == ErrorNumbering::kSystem ? kGeneralFailure : 0;
}

Status Status::FromErrno(int err) {
  if (err == 0) return Status();
  char buffer[256];
#ifdef _WIN32
  const char* text = strerror_s(buffer, sizeof buffer, err) == 0 ? buffer : nullptr;
#else
  // GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = strerror_r(err, buffer, sizeof buffer);
#endif
  return Status(ErrorCodeOfErrno(err, ErrorNumbering::kSystem), text ? text : "Unknown error");
}

std::string Status::ToString() const {
  if (ok()) return "0";
  return std::to_string(code_) + " - " + text_;
}

bool IsLastingError(const Status& status) {
  switch (status.code()) {
    case kAccessDenied:
    case kFilenameTooLong:
    case kInvalidName:
      return true;
    default:
      return false;
  }
}

}  // namespace platform
