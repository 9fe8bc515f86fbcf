/*
 * Checks how errno values become platform statuses. Status::FromErrno turns an errno into a
 * Windows-style code and takes its text from strerror. ErrorCodeOfErrno gives the same mapping in
 * the system numbering and in a coarser table-driver numbering. It also checks the ok and text
 * rules of a plain Status, and that a StatusOr holds either a value or a non-ok status.
 */
#include "platform/status.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// The mapping is many-to-one, so a code cannot be turned back into one errno: EACCES, EPERM, EROFS
// and EISDIR all become kAccessDenied.
TEST(StatusTest, ErrnoMapsToWindowsCodesWithSystemText) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {ENOENT, kFileNotFound},    {ENOTDIR, kPathNotFound},     {EACCES, kAccessDenied},
      {EPERM, kAccessDenied},     {EROFS, kAccessDenied},       {EISDIR, kAccessDenied},
      {EBUSY, kSharingViolation}, {ETXTBSY, kSharingViolation}, {EAGAIN, kLockViolation},
      {EEXIST, kFileExists},      {EINVAL, kInvalidParameter},  {ENOSPC, kDiskFull},
      {ENOTEMPTY, kDirNotEmpty},  {ENAMETOOLONG, kFilenameTooLong},
      {EXDEV, kNotSameDevice},    {ENOEXEC, kBadExeFormat},     {ENOTCONN, kBadNetPath},
      {EPROTO, kGeneralFailure},
#ifndef _WIN32  // numbers Windows' C library does not have
      {EDQUOT, kDiskFull},        {ESTALE, kBadNetPath},
#endif
  };
  for (const Case& c : cases) {
    const Status s = Status::FromErrno(c.err);
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.code(), c.code) << std::strerror(c.err);
    // The expected text comes from strerror at run time, so the test follows whatever wording the
    // running C library uses.
    EXPECT_EQ(s.text(), std::strerror(c.err));
  }
}

// The table driver's numbers come from the same mapping: a held file is a
// refusal (which callers retry), what the driver does not know is 0 (its
// general file-system error), never a refusal.
TEST(StatusTest, ErrnoInTheTableDriversNumbers) {
  struct Case {
    int err;
    int system;
    // In this column 0 is the driver's general file-system error, not success; in this table only
    // errno 0 gives kOk.
    int table_driver;
  } cases[] = {
      {0, kOk, kOk},
      {ENOENT, kFileNotFound, kFileNotFound},
      {ENOTDIR, kPathNotFound, kPathNotFound},
      {ELOOP, kPathNotFound, 0},
      {EACCES, kAccessDenied, kAccessDenied},
      {EROFS, kAccessDenied, kAccessDenied},
      {EAGAIN, kLockViolation, kAccessDenied},
      {ETXTBSY, kSharingViolation, kAccessDenied},
      {EBUSY, kSharingViolation, 0},
      {ENOLCK, kLockViolation, 0},
      {ENOSPC, kDiskFull, 0},
      {EIO, kGeneralFailure, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.err));
    EXPECT_EQ(ErrorCodeOfErrno(c.err, ErrorNumbering::kSystem), c.system);
    EXPECT_EQ(ErrorCodeOfErrno(c.err, ErrorNumbering::kTableDriver), c.table_driver);
    // FromErrno must agree with the system numbering for every case, so the two paths cannot drift
    // apart.
    EXPECT_EQ(Status::FromErrno(c.err).code(), c.system);
  }
}

TEST(StatusTest, SuccessAndText) {
  EXPECT_TRUE(Status::FromErrno(0).ok());
  EXPECT_TRUE(Status::Ok().ok());
  EXPECT_EQ(Status::Ok().code(), 0);
  EXPECT_TRUE(Status::Ok().text().empty());
  // ToString joins the numeric code and the text with " - ", and kAccessDenied must be 5 for this
  // string to match.
  EXPECT_EQ(Status(kAccessDenied, "Permission denied").ToString(), "5 - Permission denied");
}

TEST(StatusOrTest, HoldsTheValueOrANonOkStatus) {
  const StatusOr<std::string> value = std::string("abc");
  ASSERT_TRUE(value.ok());
  EXPECT_TRUE(value.status().ok());
  EXPECT_EQ(value.value(), "abc");

  const StatusOr<std::string> error = Status(kAccessDenied, "negado");
  EXPECT_FALSE(error.ok());
  EXPECT_EQ(error.status().code(), kAccessDenied);
  EXPECT_EQ(error.value_or("x"), "x");

  // An ok Status is no value: it must not read as success.
  const StatusOr<int> empty = Status::Ok();
  EXPECT_FALSE(empty.ok());
  EXPECT_FALSE(empty.status().ok());
}

}  // namespace
}  // namespace platform
