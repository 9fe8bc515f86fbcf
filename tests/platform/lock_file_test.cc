// The lock file through which programs on several computers take turns.
#include "platform/lock_file.h"

#ifdef _WIN32
#include "support/win32_api.h"
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/system_info.h"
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
#ifdef _WIN32
  // This test program is the holder (LockFileTest.HolderForAnotherProcess).
  ::SetEnvironmentVariableA("PLATFORM_TEST_LOCK", path.c_str());
  int child = 0;
  StartOptions options;
  options.hidden = true;
  ASSERT_TRUE(StartProcess(ExecutablePath(), "--gtest_filter=LockFileTest.HolderForAnotherProcess",
                           options, &child).ok());
  ::SetEnvironmentVariableA("PLATFORM_TEST_LOCK", nullptr);
  std::string answer;
  for (int wait = 0; wait < 300 && !ReadFile(path + ".ready", &answer).ok(); ++wait) ::Sleep(100);
  EXPECT_EQ(answer, "y");
  EXPECT_EQ(first.TryAcquire(path).code(), kLockViolation);
  const HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(child));
  ASSERT_NE(process, nullptr);
  ASSERT_TRUE(::TerminateProcess(process, 9));
  ::WaitForSingleObject(process, INFINITE);
  ::CloseHandle(process);
  EXPECT_TRUE(first.TryAcquire(path).ok());
#else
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
#endif
}

#ifdef _WIN32
// The holder of the test above, in a process of its own: takes the lock,
// says whether it has it, and waits to be ended.
TEST(LockFileTest, HolderForAnotherProcess) {
  const std::string path = GetEnv("PLATFORM_TEST_LOCK");
  if (path.empty()) GTEST_SKIP() << "only as a program started by the test above";
  LockFile mine;
  const bool held = mine.TryAcquire(path).ok();
  ASSERT_TRUE(WriteFile(path + ".ready", held ? "y" : "n").ok());
  for (;;) ::Sleep(1000);
}
#endif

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
