#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Nearest Windows system error code of a POSIX errno, so that messages show
// the numbers the family's other computers show for the same failure.
int WindowsCode(int err) {
  switch (err) {
    case 0: return kOk;
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kAccessDenied;
    case EBUSY:
    case ETXTBSY: return kSharingViolation;
    case EAGAIN:
    case EDEADLK:
    case ENOLCK: return kLockViolation;
    case EEXIST: return kFileExists;
    case EINVAL:
    case EBADF: return kInvalidParameter;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENOTEMPTY: return kDirNotEmpty;
    case ENAMETOOLONG: return kFilenameTooLong;
    case ENOSYS:
    case EOPNOTSUPP: return kNotSupported;
    case EXDEV: return kNotSameDevice;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOMEM: return kNotEnoughMemory;
    case ENOEXEC: return kBadExeFormat;
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH: return kBadNetPath;
    default: return kGeneralFailure;
  }
}

}  // namespace

Status Status::FromErrno(int err) {
  if (err == 0) return Status();
  char buffer[256];
  // GNU strerror_r returns the text, which may or may not be in buffer.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  return Status(WindowsCode(err), text ? text : "Unknown error");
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
