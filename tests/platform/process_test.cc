/*
 * Tests the process layer: splitting and joining command lines by Microsoft runtime quoting rules,
 * running a program and waiting for its exit code, starting one without waiting, the error codes
 * for programs that cannot start, program search, and reaping and liveness of children. On Windows
 * the test program itself is the child: started with a filter that runs only ProcessChild.Records,
 * it writes its arguments and folder to files named by environment variables that the fixture sets
 * and clears. Elsewhere a shell script written in SetUp records the same things. Each test then
 * reads those files back through Read and compares them.
 */
#include "platform/process.h"

#ifdef _WIN32
#include "support/win32_api.h"
#include <stdlib.h>  // __argc, __argv
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "platform/system_info.h"
#include "support/temp_folder.h"

namespace platform {
namespace {

using testing::TempFolder;
using Args = std::vector<std::string>;

#ifndef _WIN32
// Gives an empty string when the variable is unset, so the saved PATH can always be passed back to
// setenv.
std::string GetEnvOr(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}
#endif

// Whitespace separates arguments outside quotes, quotes toggle quoting and are dropped, and a
// backslash is literal unless a run of them is followed by a quote; an empty pair of quotes still
// gives an empty argument, but whitespace alone gives none.
TEST(SplitCommandLineTest, MicrosoftRuntimeRules) {
  struct Case {
    const char* line;
    Args args;
  } cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"a b  c", {"a", "b", "c"}},
      {"a\tb", {"a", "b"}},
      {"\"a b\" c", {"a b", "c"}},
      {"pc=\"C:\\a b\" po=x", {"pc=C:\\a b", "po=x"}},
      {"a\"b c\"d e", {"ab cd", "e"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"C:\\dir\\file", {"C:\\dir\\file"}},         // backslashes not before a quote
      {"a\\\\b", {"a\\\\b"}},
      {"a\\\"b", {"a\"b"}},                           // 1 backslash + quote: literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},                   // 2 backslashes + quote: 1 backslash, quote toggles
      {"a\\\\\\\"b", {"a\\\"b"}},                     // 3 backslashes + quote: 1 backslash, literal quote
      {"\"C:\\a b\\\\\" x", {"C:\\a b\\", "x"}},       // quoted folder ending in a backslash
      {"\"a\"\"b\" c", {"a\"b", "c"}},                // "" inside quotes: literal quote
      {"\"a\"\"\"", {"a\""}},
      {"\"unbalanced rest", {"unbalanced rest"}},     // runs to the end
      {"x \"a\\", {"x", "a\\"}},
      {"trailing\\", {"trailing\\"}},
      {"  lead  ", {"lead"}},
  };
  // The brackets make leading and trailing whitespace visible in a failure message.
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.args) << "[" << c.line << "]";
  }
}

// These cases show quoting added for an empty argument or one holding a space, inner quotes
// escaped, and trailing backslashes doubled only inside added quotes: "C:\a b\" ends in two
// backslashes before the closing quote, so the splitter reads one backslash and a closing quote
// instead of a literal quote.
TEST(QuoteArgumentTest, QuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(QuoteArgument("simple"), "simple");
  EXPECT_EQ(QuoteArgument("C:\\dir\\"), "C:\\dir\\");
  EXPECT_EQ(QuoteArgument(""), "\"\"");
  EXPECT_EQ(QuoteArgument("a b"), "\"a b\"");
  EXPECT_EQ(QuoteArgument("C:\\a b\\"), "\"C:\\a b\\\\\"");
  EXPECT_EQ(QuoteArgument("say \"hi\""), "\"say \\\"hi\\\"\"");
  EXPECT_EQ(JoinCommandLine({"pc=C:\\a b", "x", ""}), "\"pc=C:\\a b\" x \"\"");
}

// Joining then splitting must give back the exact argument list, including empty arguments, tabs
// and backslash runs next to quotes.
TEST(QuoteArgumentTest, SplitGivesBackWhatWasJoined) {
  std::vector<Args> fixed = {
      {"a", "b c", ""},
      {"\\", "\\\\", "\\\"", "\"", "\"\"", " \\"},
      {"pc=C:\\Program Files\\Sis\\", "po=\\\\server\\share\\", "x\ty"},
      {"ação", "naïve \"quoted\""},
  };
  for (const Args& args : fixed) {
    EXPECT_EQ(SplitCommandLine(JoinCommandLine(args)), args) << JoinCommandLine(args);
  }
  // Random arguments from the characters that matter.
  std::mt19937 gen(12345);
  // Letters, space, tab, backslash, quote and '=' are the characters that change quoting; the
  // fixed seed makes a failing round reproducible.
  const std::string alphabet = "ab \\\"\t=";
  for (int round = 0; round < 2000; ++round) {
    // One to four arguments of zero to seven characters each, so empty arguments and lone
    // backslashes come up often.
    Args args(1 + gen() % 4);
    for (std::string& a : args) {
      const int len = gen() % 8;
      for (int i = 0; i < len; ++i) a += alphabet[gen() % alphabet.size()];
    }
    // ASSERT stops at the first failing round rather than reporting up to 2000.
    ASSERT_EQ(SplitCommandLine(JoinCommandLine(args)), args) << JoinCommandLine(args);
  }
}

#ifdef _WIN32
// This test program stands in for the programs started: run with
// --gtest_filter=ProcessChild.Records and PLATFORM_TEST_RECORD set, it
// writes its arguments after the filter, one per line, and its current
// folder to that file and ends with the code PLATFORM_TEST_EXIT gives.
TEST(ProcessChild, Records) {
  const std::string record = GetEnv("PLATFORM_TEST_RECORD");
  // Without the variable the test program is running its own tests, so this child-only test does
  // nothing.
  if (record.empty()) GTEST_SKIP() << "only as a program started by the tests below";
  std::string lines;
  // __argv[0] is the program and __argv[1] the filter, so the arguments to record start at 2.
  for (int i = 2; i < __argc; ++i) lines += std::string(__argv[i]) + "\n";
  ASSERT_TRUE(WriteFile(record, lines).ok());
  // ExitProcess ends the child at once with the requested code, before the test framework can
  // report its own; an unset PLATFORM_TEST_EXIT reads as 0.
  ASSERT_TRUE(WriteFile(record + ".cwd", CurrentDirectory()).ok());
  ::ExitProcess(static_cast<UINT>(std::strtoul(GetEnv("PLATFORM_TEST_EXIT").c_str(), nullptr, 10)));
}

// SetUp names the record file through the environment, which the started child inherits; TearDown
// clears both variables so later tests and children do not see them.
class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::SetEnvironmentVariableA("PLATFORM_TEST_RECORD", (tmp / "out").c_str());
  }
  void TearDown() override {
    ::SetEnvironmentVariableA("PLATFORM_TEST_RECORD", nullptr);
    ::SetEnvironmentVariableA("PLATFORM_TEST_EXIT", nullptr);
  }
  std::string Read(const std::string& name) {
    std::string data;
    EXPECT_TRUE(ReadFile(tmp / name, &data).ok()) << name;
    return data;
  }
  TempFolder tmp;
  const std::string self = ExecutablePath();
  // The trailing space lets tests append the child's arguments straight after the filter.
  const std::string child = "--gtest_filter=ProcessChild.Records ";
};

TEST_F(ProcessTest, RunPassesArgumentsByWindowsRulesAndWorkingFolder) {
  ASSERT_TRUE(MakeDirectory(tmp / "Work Dir").ok());
  StartOptions options;
  // The folder exists as "Work Dir", so the test expects the start to succeed with a path
  // differing only in case; SameFile then compares the recorded folder with the real one.
  options.working_directory = tmp / "work dir";  // another case: same folder
  options.hidden = true;
  int code = -1;
  const Status s = RunProcess(self, child + "pc=\"C:\\a b\" manual=1 \"\" x\\\"y", options, &code);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read("out"), "pc=C:\\a b\nmanual=1\n\nx\"y\n");
  EXPECT_TRUE(SameFile(Read("out.cwd"), tmp / "Work Dir")) << Read("out.cwd");
}

TEST_F(ProcessTest, ExitCodesOfRunAndStart) {
  // 3221225786 is above INT_MAX, so expected is its 32-bit wrap, 3221225786 − 4294967296 =
  // −1073741510, and both Run and Start must report that same int.
  for (const char* exit_code : {"0", "7", "255", "3221225786"}) {
    ::SetEnvironmentVariableA("PLATFORM_TEST_EXIT", exit_code);
    const int expected = static_cast<int>(std::strtoul(exit_code, nullptr, 10));
    int code = -1;
    ASSERT_TRUE(RunProcess(self, child, {}, &code).ok()) << exit_code;
    EXPECT_EQ(code, expected);
    // Started without waiting: the code comes once it has ended.
    int pid = 0;
    ASSERT_TRUE(StartProcess(self, child, {}, &pid).ok());
    EXPECT_GT(pid, 0);
    code = -1;
    // Polls for up to 300 × 100 ms, 30 seconds, because a started child's code is only available
    // once it has ended.
    for (int wait = 0; wait < 300 && !ChildExitCode(pid, &code); ++wait) ::Sleep(100);
    EXPECT_EQ(code, expected) << exit_code;
    EXPECT_FALSE(ProcessAlive(pid));
    EXPECT_TRUE(ChildExitCode(pid, &code));  // kept after it was taken
  }
}

TEST_F(ProcessTest, ProgramsThatCannotStart) {
  ASSERT_TRUE(WriteFile(tmp / "garbage.exe", "not a program").ok());
  ASSERT_TRUE(WriteFile(tmp / "file", "").ok());
  StartOptions in_file;
  in_file.working_directory = tmp / "file";
  StartOptions in_missing;
  in_missing.working_directory = tmp / "missing";
  int code = 0;
  // Every status is taken while the array is built, in order, and each failure must map to its own
  // code.
  const struct {
    const char* what;
    Status status;
    int expected;
  } cases[] = {
      {"missing program", RunProcess(tmp / "missing.exe", "", {}, &code), kFileNotFound},
      {"missing folder", RunProcess(tmp / "nofolder/x.exe", "", {}, &code), kPathNotFound},
      {"bare name found nowhere", RunProcess("no-such-program-here", "", {}, &code), kFileNotFound},
      {"a folder", RunProcess(tmp.path(), "", {}, &code), kAccessDenied},
      {"not a program", RunProcess(tmp / "garbage.exe", "", {}, &code), kBadExeFormat},
      {"working folder is a file", RunProcess(self, child, in_file, &code), kDirectoryInvalid},
      {"working folder missing", RunProcess(self, child, in_missing, &code), kPathNotFound},
  };
  for (const auto& c : cases) EXPECT_EQ(c.status.code(), c.expected) << c.what << ": " << c.status.ToString();
}

TEST_F(ProcessTest, BareNameIsFoundBySystemSearch) {
  // cmd.exe lives in the system folder, which every search includes.
  int code = -1;
  ASSERT_TRUE(RunProcess("cmd.exe", "/c exit 9", {}, &code).ok());
  EXPECT_EQ(code, 9);
  ASSERT_TRUE(RunProcess("cmd", "/c exit 4", {}, &code).ok());  // ".exe" added
  EXPECT_EQ(code, 4);
}

TEST(ProcessAliveTest, OtherProcesses) {
  EXPECT_TRUE(ProcessAlive(CurrentProcessId()));
  EXPECT_EQ(CurrentProcessId(), static_cast<int>(::GetCurrentProcessId()));
  // Process ids 0 and -1 never count as alive.
  EXPECT_FALSE(ProcessAlive(0));
  EXPECT_FALSE(ProcessAlive(-1));
}
#else
// A shell script that records its arguments, one per line, and its folder.
class ProcessTest : public ::testing::Test {
 protected:
  // The script writes its folder, where its standard output points, and each argument on its own
  // line, then exits with CODE or 0 when CODE is unset.
  void SetUp() override {
    ASSERT_TRUE(WriteFile(script,
                          "#!/bin/sh\n"
                          "pwd > \"$OUT.cwd\"\n"
                          "target=$(readlink /proc/$$/fd/1); echo \"$target\" > \"$OUT.stdout\"\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$OUT\"\n"
                          "exit ${CODE:-0}\n")
                    .ok());
    // Without the execute bits the start would fail with kAccessDenied, as the "not executable"
    // case below shows.
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    ::setenv("OUT", (tmp / "out").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("OUT");
    ::unsetenv("CODE");
  }
  std::string Read(const std::string& name) {
    std::string data;
    EXPECT_TRUE(ReadFile(tmp / name, &data).ok()) << name;
    return data;
  }
  TempFolder tmp;
  std::string script = tmp / "Fixture.sh";
};

TEST_F(ProcessTest, RunPassesArgumentsByWindowsRulesAndWorkingFolder) {
  ASSERT_TRUE(MakeDirectory(tmp / "Work Dir").ok());
  StartOptions options;
  options.working_directory = tmp / "work dir";  // another case: same folder
  options.hidden = true;
  int code = -1;
  // The same quoted line as the Windows test must give the same arguments here, and "FIXTURE.SH"
  // and "work dir" differ in case from what was created, so the test expects both to be found
  // regardless of case.
  const Status s = RunProcess(tmp / "FIXTURE.SH", "pc=\"C:\\a b\" manual=1 \"\" x\\\"y", options, &code);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Read("out"), "pc=C:\\a b\nmanual=1\n\nx\"y\n");
  EXPECT_EQ(Read("out.cwd"), tmp / "Work Dir\n");
  // A started child's standard output is /dev/null.
  EXPECT_EQ(Read("out.stdout"), "/dev/null\n");
}

TEST_F(ProcessTest, ExitCodesAndSignals) {
  // A shell killed by a signal is reported as 128 plus the signal number, for example 128 + 9 =
  // 137 for SIGKILL.
  struct Case {
    const char* command;
    int code;
  } cases[] = {
      {"-c \"exit 0\"", 0},
      {"-c \"exit 1\"", 1},
      {"-c \"exit 42\"", 42},
      {"-c \"kill -9 $$\"", 128 + SIGKILL},
      {"-c \"kill -TERM $$\"", 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    int code = -1;
    ASSERT_TRUE(RunProcess("/bin/sh", c.command, {}, &code).ok()) << c.command;
    EXPECT_EQ(code, c.code) << c.command;
  }
  // A program found through PATH.
  int code = -1;
  ASSERT_TRUE(RunProcess("sh", "-c \"exit 7\"", {}, &code).ok());
  EXPECT_EQ(code, 7);
}

TEST_F(ProcessTest, ProgramsThatCannotStart) {
  ASSERT_TRUE(WriteFile(tmp / "plain.txt", "not a program").ok());
  // The literal is split so the hex escape cannot take the 'E'; the file is 12 bytes beginning
  // with the ELF magic but not a usable program, and it must map to kBadExeFormat.
  ASSERT_TRUE(WriteFile(tmp / "garbage.bin", std::string("\x7f" "ELF garbage", 12)).ok());
  ASSERT_EQ(::chmod((tmp / "garbage.bin").c_str(), 0755), 0);
  StartOptions in_file;
  in_file.working_directory = tmp / "plain.txt";
  StartOptions in_missing;
  in_missing.working_directory = tmp / "none";
  int code = -1;
  struct Case {
    const char* what;
    Status status;
    int code;
  } cases[] = {
      {"missing program", RunProcess(tmp / "none.exe", "", {}, &code), kFileNotFound},
      {"missing folder", RunProcess(tmp / "none/x.exe", "", {}, &code), kPathNotFound},
      {"missing on PATH", StartProcess("no-such-program-here", "", {}, nullptr), kFileNotFound},
      {"not executable", RunProcess(tmp / "plain.txt", "", {}, &code), kAccessDenied},
      {"a folder", StartProcess(tmp.path(), "", {}, nullptr), kAccessDenied},
      {"bad format", RunProcess(tmp / "garbage.bin", "", {}, &code), kBadExeFormat},
      {"working folder is a file", RunProcess("/bin/true", "", in_file, &code), kDirectoryInvalid},
      {"working folder missing", RunProcess("/bin/true", "", in_missing, &code), kPathNotFound},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.status.code(), c.code) << c.what << ": " << c.status.ToString();
    EXPECT_FALSE(c.status.text().empty()) << c.what;
  }
  // None of the failed runs may write an exit code.
  EXPECT_EQ(code, -1);
}

TEST_F(ProcessTest, BareNameIsLookedUpInPath) {
  ASSERT_TRUE(MakeDirectory(tmp / "a").ok());
  ASSERT_TRUE(MakeDirectory(tmp / "b").ok());
  // This copy is never made executable, so the search must pass over it.
  ASSERT_TRUE(WriteFile(tmp / "a/prog", "#!/bin/sh\nexit 3\n").ok());  // may not be run
  ASSERT_TRUE(WriteFile(tmp / "b/prog", "#!/bin/sh\nexit 4\n").ok());
  ASSERT_EQ(::chmod((tmp / "b/prog").c_str(), 0755), 0);
  const std::string saved = GetEnvOr("PATH");
  ::setenv("PATH", (tmp / "a").c_str(), 1);
  int code = -1;
  const Status only_unusable = RunProcess("prog", "", {}, &code);
  ::setenv("PATH", (tmp / "a:" + tmp.path() + "/b").c_str(), 1);
  const Status found = RunProcess("prog", "", {}, &code);
  ::setenv("PATH", saved.c_str(), 1);
  // PATH is restored before any assertion, so a failure cannot leave it changed for later tests;
  // with only the unusable copy on PATH the result is kFileNotFound, and with both folders the
  // search goes on to b/prog and returns 4.
  EXPECT_EQ(only_unusable.code(), kFileNotFound) << only_unusable.ToString();
  ASSERT_TRUE(found.ok()) << found.ToString();
  EXPECT_EQ(code, 4);
}

// Waits (without reaping) until pid has ended.
void WaitEnded(int pid) {
  // WNOWAIT leaves the ended child as a zombie, so whatever reaps it afterwards is the library's
  // doing.
  siginfo_t info = {};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

// A zombie keeps its /proc entry until reaped, so this tells reaped children from ended ones.
bool ProcEntryExists(int pid) { return ::access(("/proc/" + std::to_string(pid)).c_str(), F_OK) == 0; }

// The long sleep must stay alive through every reap, which shows ReapChildren takes only children
// that have ended.
TEST_F(ProcessTest, StartDoesNotWaitAndEndedChildrenAreReaped) {
  int slow = 0;
  ASSERT_TRUE(StartProcess("/bin/sleep", "30", {}, &slow).ok());
  EXPECT_GT(slow, 0);
  EXPECT_TRUE(ProcessAlive(slow));

  int quick = 0;
  ASSERT_TRUE(StartProcess("/bin/true", "", {}, &quick).ok());
  WaitEnded(quick);
  EXPECT_TRUE(ProcEntryExists(quick)) << "ended but not reaped yet: a zombie";
  ReapChildren();
  EXPECT_FALSE(ProcEntryExists(quick));
  EXPECT_FALSE(ProcessAlive(quick));

  // Starting another program reaps what has ended meanwhile.
  ASSERT_TRUE(StartProcess("/bin/true", "", {}, &quick).ok());
  WaitEnded(quick);
  int next = 0;
  ASSERT_TRUE(StartProcess("/bin/true", "", {}, &next).ok());
  EXPECT_FALSE(ProcEntryExists(quick));
  WaitEnded(next);
  ReapChildren();
  EXPECT_FALSE(ProcEntryExists(next));
  EXPECT_TRUE(ProcessAlive(slow));

  ASSERT_EQ(::kill(slow, SIGKILL), 0);
  WaitEnded(slow);
  // ProcessAlive on an ended child of ours both reports it ended and reaps it.
  EXPECT_FALSE(ProcessAlive(slow));  // reaps it too
  EXPECT_FALSE(ProcEntryExists(slow));
}

TEST_F(ProcessTest, StartedProcessGetsArgumentsAndFolder) {
  StartOptions options;
  options.working_directory = tmp.path();
  int pid = 0;
  ASSERT_TRUE(StartProcess(script, "one \"two three\"", options, &pid).ok());
  WaitEnded(pid);
  EXPECT_FALSE(ProcessAlive(pid));
  EXPECT_EQ(Read("out"), "one\ntwo three\n");
  EXPECT_EQ(Read("out.cwd"), tmp.path() + "\n");
}

// ChildExitCode reaps the child and keeps its code, so the code is still there after a second call
// and after ReapChildren reaped it; it gives false for a child still running and for a process
// that is not our child.
TEST_F(ProcessTest, ExitCodeOfStartedChildWithoutBlocking) {
  int pid = 0;
  ::setenv("CODE", "42", 1);
  ASSERT_TRUE(StartProcess(script, "", {}, &pid).ok());
  WaitEnded(pid);
  int code = -1;
  ASSERT_TRUE(ChildExitCode(pid, &code));
  EXPECT_EQ(code, 42);
  EXPECT_FALSE(ProcEntryExists(pid));
  // Still known after being reaped, and after a reap by another call.
  code = -1;
  EXPECT_TRUE(ChildExitCode(pid, &code));
  EXPECT_EQ(code, 42);

  ::unsetenv("CODE");
  ASSERT_TRUE(StartProcess("/bin/sh", "-c \"kill -9 $$\"", {}, &pid).ok());
  WaitEnded(pid);
  ReapChildren();
  ASSERT_TRUE(ChildExitCode(pid, &code));
  EXPECT_EQ(code, 128 + SIGKILL);

  ASSERT_TRUE(StartProcess("/bin/sleep", "30", {}, &pid).ok());
  EXPECT_FALSE(ChildExitCode(pid, &code));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  WaitEnded(pid);
  EXPECT_TRUE(ChildExitCode(pid, &code));
  EXPECT_FALSE(ChildExitCode(::getpid(), &code));  // not a child of ours
}

// Files this process holds open (table files with their locks, say) are not
// passed on to the programs it starts.
TEST_F(ProcessTest, ChildGetsOnlyTheStandardStreams) {
  const std::string marker = tmp / "held-open.tps";
  // Opened without O_CLOEXEC, so it would be inherited by default; the child lists its own
  // descriptors through /proc, and the test requires that this file is not among them.
  const int fd = ::open(marker.c_str(), O_RDWR | O_CREAT, 0644);  // no close-on-exec
  ASSERT_GE(fd, 0);
  int code = -1;
  ASSERT_TRUE(RunProcess("/bin/sh", "-c \"for f in /proc/$$/fd/*; do readlink $f; done > '" + tmp.path() +
                                        "/fds'; exit 0\"", {}, &code).ok());
  ::close(fd);
  EXPECT_EQ(code, 0);
  const std::string fds = Read("fds");
  EXPECT_FALSE(fds.empty());
  EXPECT_EQ(fds.find("held-open.tps"), std::string::npos) << fds;
}

TEST(ProcessAliveTest, OtherProcesses) {
  EXPECT_TRUE(ProcessAlive(::getpid()));
  EXPECT_FALSE(ProcessAlive(0));
  EXPECT_FALSE(ProcessAlive(-1));
  // A child of ours that is a zombie (not started here) counts as ended.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  siginfo_t info = {};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(ProcessAlive(child));
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_FALSE(ProcessAlive(child));
}

#endif

}  // namespace
}  // namespace platform
