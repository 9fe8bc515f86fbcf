#include "platform/status.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(StatusTest, ErrnoMapsToWindowsCodesWithSystemText) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {ENOENT, kFileNotFound},    {ENOTDIR, kPathNotFound},     {EACCES, kAccessDenied},
      {EPERM, kAccessDenied},     {EROFS, kAccessDenied},       {EISDIR, kAccessDenied},
      {EBUSY, kSharingViolation}, {ETXTBSY, kSharingViolation}, {EAGAIN, kLockViolation},
      {EEXIST, kFileExists},      {EINVAL, kInvalidParameter},  {ENOSPC, kDiskFull},
      {EDQUOT, kDiskFull},        {ENOTEMPTY, kDirNotEmpty},    {ENAMETOOLONG, kFilenameTooLong},
      {EXDEV, kNotSameDevice},    {ENOEXEC, kBadExeFormat},     {ENOTCONN, kBadNetPath},
      {ESTALE, kBadNetPath},      {EPROTO, kGeneralFailure},
  };
  for (const Case& c : cases) {
    const Status s = Status::FromErrno(c.err);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.code(), c.code) << std::strerror(c.err);
    EXPECT_EQ(s.text(), std::strerror(c.err));
  }
}

TEST(StatusTest, SuccessAndText) {
  EXPECT_TRUE(Status::FromErrno(0).ok());
  EXPECT_TRUE(Status::Ok().ok());
  EXPECT_EQ(Status::Ok().code(), 0);
  EXPECT_TRUE(Status::Ok().text().empty());
  EXPECT_EQ(Status(kAccessDenied, "Permission denied").ToString(), "5 - Permission denied");
}

}  // namespace
}  // namespace platform
