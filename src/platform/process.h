// Starting other programs. Command lines follow the Windows rules, because the
// family passes parameters such as pc="C:\a b" between its programs: a command
// line is split into arguments as the Microsoft C runtime splits it, so
// pc="a b" arrives as the single argument pc=a b.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"

namespace platform {

// Splits a command line by the Windows C runtime rules (blanks separate,
// double quotes group, 2n backslashes before a quote give n backslashes and
// the quote toggles, 2n+1 give n backslashes and a literal quote, "" inside a
// quoted run gives a literal quote). An unbalanced quote runs to the end.
std::vector<std::string> SplitCommandLine(std::string_view command_line);
// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(std::string_view argument);
// Joins arguments into one command line (QuoteArgument on each).
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// text as one word of a sh command line, whatever characters it holds.
std::string ShellWord(std::string_view text);

struct StartOptions {
  std::string working_directory;  // empty: the current directory
  bool hidden = false;            // no terminal: standard streams to /dev/null
};

// Starts program with the arguments of command_line (not including the
// program itself) and returns at once. pid may be null. A program given
// without a folder is looked up in PATH. The child inherits the environment
// and the standard streams, no other open file. A missing program is
// kFileNotFound (kPathNotFound when its folder is missing), a file that may
// not be run kAccessDenied, a working folder that is a file kDirectoryInvalid.
Status StartProcess(std::string_view program, std::string_view command_line,
                    const StartOptions& options, int* pid);
// Starts program and waits for it to end; exit_code is its exit code, or
// 128 + the signal number when a signal ended it.
Status RunProcess(std::string_view program, std::string_view command_line,
                  const StartOptions& options, int* exit_code);

// This program's own arguments, its name first, in UTF-8: argv as main got
// it on POSIX; on Windows the command line itself (GetCommandLineW), split
// by SplitCommandLine's rules, because main's argv there is in the ANSI code
// page, which cannot hold every name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The id of this process.
int CurrentProcessId();
// Whether a process of this pid is still running (not a zombie of ours).
bool ProcessAlive(int pid);
// Reaps ended child processes started with StartProcess, so none linger.
void ReapChildren();
// For a child started with StartProcess: true once it has ended, with its
// exit code (as RunProcess gives it); false while it runs, or for a pid that
// is not such a child. Lets a caller wait for a program while it keeps its
// event loop running. Codes of recently reaped children are remembered.
bool ChildExitCode(int pid, int* exit_code);

// The programs this program starts, behind an interface: every start goes
// through the one in the Env, so that a test sees each of them and can answer
// for a program instead of running it.
class Processes {
 public:
  virtual ~Processes() = default;
  // StartProcess.
  virtual Status Start(std::string_view program, std::string_view command_line,
                       const StartOptions& options, int* pid) = 0;
  // ChildExitCode: true once the child of pid has ended, with its exit code.
  virtual bool ExitCode(int pid, int* exit_code) = 0;
  // ProcessAlive.
  virtual bool Alive(int pid) = 0;
};

// The operating system's processes.
class RealProcesses final : public Processes {
 public:
  Status Start(std::string_view program, std::string_view command_line,
               const StartOptions& options, int* pid) override {
    return StartProcess(program, command_line, options, pid);
  }
  bool ExitCode(int pid, int* exit_code) override { return ChildExitCode(pid, exit_code); }
  bool Alive(int pid) override { return ProcessAlive(pid); }
};

}  // namespace platform
