// A file system for tests that passes every call on to the real one, counts
// and records them, and makes chosen ones fail: a full disk, an I/O error, a
// write that writes only part of what it was given, or a rename or link that
// is refused. A test runs an operation once to learn its calls, then once
// more for every call and every fault that call can meet.
//
// It also plays a crash: the process ends right after a chosen call, as if
// killed there, with nothing after it run (no destructor, no flush). Such a
// run happens in a child process (RunCrashingAfter), so that the test can
// look at what the crash left on disk and run the recovery.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace platform::testing {

enum class FileCall { kOpen, kWrite, kRead, kSync, kClose, kStat, kLink, kRename, kUnlink };

enum class Fault {
  kDiskFull,     // ENOSPC
  kIoError,      // EIO
  kShortWrite,   // a write writes half of what it was given (rounded up)
  kAccessDenied, // EACCES: a rename or link refused
  kCrossDevice,  // EXDEV: a rename or link refused across file systems
  kCrash,        // the call is made, then the process ends at once; never in EveryFault
};

// The exit code of a process ended by Fault::kCrash.
inline constexpr int kCrashExitCode = 86;

// Whether a call of kind can meet fault: every call can meet a full disk, an
// I/O error or a crash, only writes are short, only renames and links are
// refused.
bool CanMeet(FileCall kind, Fault fault);
// The errno a fault returns; 0 for a short write, which is no error.
int ErrnoOf(Fault fault);
const char* NameOf(FileCall kind);
const char* NameOf(Fault fault);

// One run of an operation with one call made to fail.
struct FaultRun {
  int call = 0;        // 1 for the first call of the run
  FileCall kind = FileCall::kOpen;  // what that call was in the clean run
  Fault fault = Fault::kIoError;
};
// Every call of a clean run with every fault it can meet, but a crash.
std::vector<FaultRun> EveryFault(const std::vector<FileCall>& clean_run);
// "call 3 (rename): EXDEV", for traces.
std::string Describe(const FaultRun& run);

class FaultyFileSystem final : public FileSystem {
 public:
  FaultyFileSystem() = default;
  // Fails call number call (1 = the first made through this object) with
  // fault; with from_then_on, also every later call of the same kind, for
  // operations that try again.
  FaultyFileSystem(int call, Fault fault, bool from_then_on = false)
      : fail_call_(call), fault_(fault), from_then_on_(from_then_on) {}

  const std::vector<FileCall>& calls() const { return calls_; }
  int failed() const { return failed_; }  // how many calls were made to fail

  int Open(const std::string& path, int flags, mode_t mode, UniqueFd* fd) override;
  int Write(int fd, const void* data, std::size_t size, std::size_t* written) override;
  int Read(int fd, void* buffer, std::size_t size, std::size_t* got) override;
  int Sync(int fd) override;
  int Close(UniqueFd fd) override;
  int Stat(const std::string& path, struct stat* info) override;
  int Link(const std::string& from, const std::string& to) override;
  int Rename(const std::string& from, const std::string& to) override;
  int Unlink(const std::string& path) override;

 private:
  // Records a call of kind; true when it is to fail.
  bool Fails(FileCall kind);
  // The result of a call made; ends the process instead when the call was
  // the one to crash after.
  int After(int result);

  FileSystem& real_ = DefaultFileSystem();
  int fail_call_ = 0;  // 0: none fails
  Fault fault_ = Fault::kIoError;
  bool from_then_on_ = false;
  FileCall failing_kind_ = FileCall::kOpen;  // the kind of the first failed call
  std::vector<FileCall> calls_;
  int failed_ = 0;
  bool crash_after_call_ = false;
};

// How a child process of RunCrashingAfter ended.
enum class ChildEnd {
  kCrashed,   // it crashed after the chosen call
  kFinished,  // the operation returned before making that call
  kOther,     // anything else (a signal, another exit code): a fault of the test
};
// Runs operation in a child process with a file system that crashes after
// call number call (1 = the first). Loop call = 1, 2, ... until kFinished to
// crash the operation after each of its calls in turn.
ChildEnd RunCrashingAfter(int call, const std::function<void(FileSystem& fs)>& operation);

}  // namespace platform::testing
