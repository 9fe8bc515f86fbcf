// The lock file through which programs on several computers take turns.
#include "platform/lock_file.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

TEST(LockFileTest, OneHolderAtATimeUntilItReleasesOrEnds) {
  testing::TempFolder folder;
  const std::string path = folder / "Vez.lck";
  LockFile first;
  ASSERT_TRUE(first.TryAcquire(path).ok());
  EXPECT_TRUE(first.held());
  EXPECT_TRUE(IsRegularFile(path));
  LockFile second;
  EXPECT_EQ(second.TryAcquire(path).code(), kLockViolation);
  EXPECT_FALSE(second.held());
  first.Release();
  EXPECT_TRUE(IsRegularFile(path));  // left in place for the next holder
  ASSERT_TRUE(second.TryAcquire(path).ok());
  second.Release();

  // A holder killed while it holds the lock gives it up.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LockFile mine;
    const char answer = mine.TryAcquire(path).ok() ? 'y' : 'n';
    (void)!write(ready[1], &answer, 1);
    for (;;) pause();
  }
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(first.TryAcquire(path).code(), kLockViolation);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(first.TryAcquire(path).ok());
  close(ready[0]);
  close(ready[1]);
}

TEST(LockFileTest, FolderThatDoesNotExistIsAnError) {
  testing::TempFolder folder;
  LockFile lock;
  const Status status = lock.TryAcquire(folder / "falta/Vez.lck");
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.code(), kLockViolation);
  EXPECT_FALSE(lock.held());
}

}  // namespace
}  // namespace platform
