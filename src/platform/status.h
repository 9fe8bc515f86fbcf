// Result of an operating-system call: success, or an error code and the
// system's own error text. Codes follow the Windows system error numbers the
// family's messages show (2 file not found, 3 path not found, 5 access
// denied, ...), so that texts read the same on every platform.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

// Windows-style system error codes that messages and callers test for.
enum ErrorCode : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kSharingViolation = 32,
  kLockViolation = 33,
  kFileExists = 80,
  kInvalidParameter = 87,
  kDiskFull = 112,
  kDirNotEmpty = 145,
  kAlreadyExists = 183,
  kFilenameTooLong = 206,
  kDirectoryInvalid = 267,
  kNotSupported = 50,
  kGeneralFailure = 31,
  kTooManyOpenFiles = 4,
  kNotEnoughMemory = 8,
  kNotSameDevice = 17,
  kBadNetPath = 53,
  kInvalidName = 123,
  kBadExeFormat = 193,
  kInvalidData = 13,
  kFileTooLarge = 223,
  kInvalidPassword = 86,
};

// Which numbers ErrorCodeOfErrno gives: the Windows system codes above, or
// those of the table driver the family's tables were written against (2, 3
// and 5 of the same meaning; 0 for every failure that driver reports as one
// general file-system error).
enum class ErrorNumbering { kSystem, kTableDriver };

// The code of a POSIX errno in the given numbering; 0 for errno 0. The one
// mapping of system errors: Status::FromErrno and the table engine use it.
int ErrorCodeOfErrno(int err, ErrorNumbering numbering);

class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(int code, std::string text) : code_(code), text_(std::move(text)) {}

  static Status Ok() { return Status(); }
  // Maps a POSIX errno to the nearest Windows code and keeps strerror's text.
  static Status FromErrno(int err);

  bool ok() const { return code_ == 0; }
  int code() const { return code_; }          // 0 on success
  const std::string& text() const { return text_; }  // empty on success
  // "code - text", for logs.
  std::string ToString() const;

 private:
  int code_ = 0;
  std::string text_;
};

// A value, or the Status that says why there is none. Below the programs an
// operation that gives something back returns this instead of filling an
// out-parameter; an error Status must not be ok.
template <typename T>
class [[nodiscard]] StatusOr {
 public:
  StatusOr(T value) : value_(std::move(value)) {}  // NOLINT: implicit, like a return value
  StatusOr(Status status) : status_(std::move(status)) {  // NOLINT
    if (status_.ok()) status_ = Status(kGeneralFailure, "StatusOr without a value");
  }

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }
  // Only when ok().
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  const T& operator*() const& { return *value_; }
  T& operator*() & { return *value_; }
  const T* operator->() const { return &*value_; }
  T* operator->() { return &*value_; }
  // The value, or fallback when there is none.
  T value_or(T fallback) const& { return value_ ? *value_ : std::move(fallback); }

 private:
  Status status_;  // ok when value_ holds the value
  std::optional<T> value_;
};

// Whether trying again later cannot help: access denied (permissions, a
// read-only file system) or a name the system refuses. A file that another
// program holds is a sharing or lock violation, which may pass.
bool IsLastingError(const Status& status);

}  // namespace platform
