/*
 * Checks the system-information helpers: MD5 and SHA-256 hex digests against fixed vectors, the
 * computer and user names with their environment overrides, environment reading, the running
 * program's path and RandomInt's range. SetEnv and UnsetEnv change this process's own environment,
 * so each test that sets a variable unsets it before it ends. One test runs a copy of this program
 * with PLATFORM_TEST_REPLACE_SELF set. The child then runs ExecutablePathIsThisTestProgram, which
 * replaces its own file before it asks for its path.
 */
#include "platform/digest.h"
#include "platform/system_info.h"

#ifdef _WIN32
#include "support/win32_api.h"
#else
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <climits>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

// Changes this process's environment, as Windows keeps it there.
void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  ::SetEnvironmentVariableA(name, value);
#else
  ::setenv(name, value, 1);
#endif
}
// On Windows a null value passed to SetEnvironmentVariableA deletes the variable, so GetEnv
// afterwards gives the empty string.
void UnsetEnv(const char* name) {
#ifdef _WIN32
  ::SetEnvironmentVariableA(name, nullptr);
#else
  ::unsetenv(name);
#endif
}

TEST(Md5HexTest, Rfc1321Vectors) {
  struct Case {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text;
  // Bytes after a NUL count too.
  EXPECT_NE(Md5Hex(std::string("a\0b", 3)), Md5Hex("a"));
}

TEST(Sha256HexTest, Fips180Vectors) {
  struct Case {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // On failure only the first 20 bytes are printed, because one input is a million 'a's.
  for (const Case& c : cases) EXPECT_EQ(Sha256Hex(c.bytes), c.digest) << c.bytes.substr(0, 20);
}

TEST(SystemInfoTest, ComputerAndUserNames) {
#ifdef _WIN32
  // Windows gives every process its computer's and user's names.
  const std::string host = GetEnv("COMPUTERNAME");
  ASSERT_FALSE(host.empty());
#else
  char host[HOST_NAME_MAX + 1] = {};
  // The buffer is zero-filled and one byte short of it is passed, so the name stays NUL-terminated
  // even if gethostname truncates it.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
#endif
  // The override is cleared first, so the baseline is the real host name whatever environment the
  // test started with.
  UnsetEnv("PLATFORM_COMPUTER_NAME");
  EXPECT_EQ(ComputerName(), host);
  EXPECT_FALSE(ComputerName().empty());
  // Processes of one test machine posing as different computers.
  SetEnv("PLATFORM_COMPUTER_NAME", "Estacao-2");
  EXPECT_EQ(ComputerName(), "Estacao-2");
  // An empty override counts as unset and falls back to the real host name.
  SetEnv("PLATFORM_COMPUTER_NAME", "");
  EXPECT_EQ(ComputerName(), host);
  UnsetEnv("PLATFORM_COMPUTER_NAME");
#ifdef _WIN32
  EXPECT_EQ(UserName(), GetEnv("USERNAME"));
  EXPECT_FALSE(UserName().empty());
#else
  const passwd* pw = ::getpwuid(::geteuid());
  // Without a password entry for the effective user, the name comes from USER, or from LOGNAME
  // when USER is empty.
  if (pw) {
    EXPECT_EQ(UserName(), pw->pw_name);
  } else {
    EXPECT_EQ(UserName(), GetEnv("USER").empty() ? GetEnv("LOGNAME") : GetEnv("USER"));
  }
#endif
}

#ifndef _WIN32  // user ids and a forked child
// A user without a password entry (as in containers) still has a name from
// the environment. Needs root to become such a user.
TEST(SystemInfoTest, UserNameWithoutPasswordEntryComesFromEnvironment) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to a user without an entry";
  const uid_t nobody_known = 54321;
  if (::getpwuid(nobody_known)) GTEST_SKIP() << "uid 54321 has an entry here";
  // The user switch happens in a forked child, so this process keeps root and its environment; the
  // child reports only through its exit code.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit code 10 means the switch itself failed; 1, 2 and 3 name the lookup step whose result
    // did not match.
    if (::setresuid(nobody_known, nobody_known, nobody_known) != 0) ::_exit(10);
    ::setenv("USER", "usuario", 1);
    ::setenv("LOGNAME", "outro", 1);
    if (UserName() != "usuario") ::_exit(1);
    ::unsetenv("USER");
    if (UserName() != "outro") ::_exit(2);
    ::unsetenv("LOGNAME");
    // With no password entry and neither variable set, the name is empty.
    if (!UserName().empty()) ::_exit(3);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A nonzero status here is the number of the child's failing step.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "step that failed";
}
#endif

TEST(SystemInfoTest, EnvironmentVariables) {
  SetEnv("PLATFORM_TEST_VAR", "C:\\ProgramData");
  EXPECT_EQ(GetEnv("PLATFORM_TEST_VAR"), "C:\\ProgramData");
  UnsetEnv("PLATFORM_TEST_VAR");
  EXPECT_EQ(GetEnv("PLATFORM_TEST_VAR"), "");
  EXPECT_EQ(GetEnv(""), "");
  // The embedded NUL must not cut the name down to PATH, which would read the real PATH; a name
  // with a NUL gives the empty string.
  EXPECT_EQ(GetEnv(std::string("PATH\0X", 6)), "");
}

TEST(SystemInfoTest, ExecutablePathIsThisTestProgram) {
  std::string name = "platform_tests";
  // Set only when the test below runs this program from a copy, whose file name is then the one
  // expected.
  if (GetEnv("PLATFORM_TEST_REPLACE_SELF") == "1") {
    // Started by the test below from a copy: replace our own program file,
    // as an update does, before asking for the path.
    name = "copy_of_tests";
    const std::string self = ExecutablePath();
    ASSERT_TRUE(WriteFile(self + ".new", "new version").ok());
    // The rename puts a new file under the running program's path, and ExecutablePath is asked for
    // the path only afterwards.
    ASSERT_TRUE(RenameFile(self + ".new", self, platform::DefaultFileSystem()).ok());
  }
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
#ifdef _WIN32
  EXPECT_EQ(path.substr(1, 2), ":\\") << path;  // a full path from its drive
  EXPECT_EQ(FileName(path), name + ".exe");
#else
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(FileName(path), name);
#endif
  EXPECT_TRUE(IsRegularFile(path));
}

#ifndef _WIN32  // Windows refuses to replace the file of a running program

TEST(SystemInfoTest, ExecutablePathAfterTheProgramFileWasReplaced) {
  testing::TempFolder tmp;
  const std::string copy = tmp / "copy_of_tests";
  // The copy holds the same tests, so running it with a filter runs only the self-path test, in a
  // separate process.
  ASSERT_TRUE(CopyFile(ExecutablePath(), copy, false, platform::DefaultFileSystem()).ok());
  // The child inherits this variable; it is removed right after the child ends, so later tests in
  // this process do not see it.
  SetEnv("PLATFORM_TEST_REPLACE_SELF", "1");
  StartOptions options;
  options.hidden = true;
  int code = -1;
  const Status s = RunProcess(copy, "--gtest_filter=SystemInfoTest.ExecutablePathIsThisTestProgram", options, &code);
  UnsetEnv("PLATFORM_TEST_REPLACE_SELF");
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(code, 0);
  std::string contents;
  ASSERT_TRUE(ReadFile(copy, &contents).ok());
  EXPECT_EQ(contents, "new version");  // the child did replace itself
}
#endif

TEST(RandomIntTest, StaysInRangeAndReachesBothEnds) {
  std::set<int> seen;
  // With 2000 draws from six values, a value left unseen is vanishingly unlikely, so all six, ends
  // included, are expected.
  for (int i = 0; i < 2000; ++i) {
    const int v = RandomInt(1, 6);
    ASSERT_GE(v, 1);
    ASSERT_LE(v, 6);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(RandomInt(7, 7), 7);
  // Bounds given in the wrong order are still accepted, and the result lies between them.
  const int swapped = RandomInt(10, 5);
  EXPECT_GE(swapped, 5);
  EXPECT_LE(swapped, 10);
}

}  // namespace
}  // namespace platform
