#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <utility>

#include <gtest/gtest.h>

namespace platform {
namespace {

#ifdef _WIN32
bool IsOpen(int fd) { return ::_get_osfhandle(fd) != -1; }
int OpenNull() { return ::_open("NUL", _O_RDONLY); }
#else
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }
int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
#endif

// The descriptor is closed exactly once, by whichever owner has it last;
// release() hands it over without closing.
TEST(UniqueFdTest, TheLastOwnerClosesAndReleaseHandsOver) {
  int raw = OpenNull();
  ASSERT_GE(raw, 0);
  {
    UniqueFd first(raw);
    UniqueFd second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.get(), raw);
    UniqueFd third;
    third = std::move(second);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));

  raw = OpenNull();
  ASSERT_GE(raw, 0);
  {
    UniqueFd owner(raw);
    EXPECT_EQ(owner.release(), raw);
    EXPECT_FALSE(owner.valid());
  }
  EXPECT_TRUE(IsOpen(raw));
  UniqueFd replaced(raw);
  const int other = OpenNull();
  ASSERT_GE(other, 0);
  replaced.reset(other);
  EXPECT_FALSE(IsOpen(raw));  // other was opened first, so it is another number
  EXPECT_TRUE(IsOpen(other));
}

}  // namespace
}  // namespace platform
