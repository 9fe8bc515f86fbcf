/*
 * This code lets tests make real file calls fail on demand. Each call first goes through Fails,
 * which records its kind so that call numbers match a clean run, and decides whether this call
 * fails. A failing call returns its fault's errno without reaching the real file system. Otherwise
 * the call is forwarded and its result passes through After, which ends the process when a crash
 * is due. EveryFault turns a clean run's call list into fault runs, and RunCrashingAfter runs an
 * operation in a forked child so that a crash leaves the parent standing.
 */
#include "support/faulty_file_system.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform::testing {

// Every call kind can meet kCrash. The return after the switch is reached only for a value outside
// the enum.
bool CanMeet(FileCall kind, Fault fault) {
  switch (fault) {
    case Fault::kDiskFull:
    case Fault::kIoError:
    case Fault::kCrash:
      return true;
    case Fault::kShortWrite:
      return kind == FileCall::kWrite;
    case Fault::kAccessDenied:
    case Fault::kCrossDevice:
      return kind == FileCall::kRename || kind == FileCall::kLink;
  }
  return false;
}

int ErrnoOf(Fault fault) {
  switch (fault) {
    case Fault::kDiskFull: return ENOSPC;
    case Fault::kIoError: return EIO;
    case Fault::kShortWrite: return 0;
    case Fault::kAccessDenied: return EACCES;
    case Fault::kCrossDevice: return EXDEV;
    case Fault::kCrash: return 0;
  }
  return EIO;
}

// The names are indexed by enum value, so their order must match the order in FileCall's
// declaration.
const char* NameOf(FileCall kind) {
  static const char* const kNames[] = {"open", "write", "read",   "sync",  "close",
                                       "stat", "link",  "rename", "unlink"};
  return kNames[static_cast<int>(kind)];
}

const char* NameOf(Fault fault) {
  static const char* const kNames[] = {"ENOSPC", "EIO", "short write", "EACCES", "EXDEV", "crash"};
  return kNames[static_cast<int>(fault)];
}

// Call numbers count from 1. For a clean run of open, write, rename this gives 2 + 3 + 4 = 9 runs.
std::vector<FaultRun> EveryFault(const std::vector<FileCall>& clean_run) {
  std::vector<FaultRun> runs;
  for (std::size_t i = 0; i < clean_run.size(); ++i) {
    for (Fault fault : {Fault::kDiskFull, Fault::kIoError, Fault::kShortWrite, Fault::kAccessDenied,
                        Fault::kCrossDevice}) {
      if (CanMeet(clean_run[i], fault)) {
        runs.push_back(FaultRun{static_cast<int>(i) + 1, clean_run[i], fault});
      }
    }
  }
  return runs;
}

std::string Describe(const FaultRun& run) {
  return "call " + std::to_string(run.call) + " (" + NameOf(run.kind) + "): " + NameOf(run.fault);
}

// Every call is recorded, even ones that do not fail. For kCrash the chosen call is let through
// and only flagged, so the real call happens before After ends the process.
bool FaultyFileSystem::Fails(FileCall kind) {
  calls_.push_back(kind);
  const int number = static_cast<int>(calls_.size());
  bool fail = false;
  if (fail_call_ > 0 && number == fail_call_ && fault_ == Fault::kCrash) {
    crash_after_call_ = true;
    return false;
  }
  if (fail_call_ > 0 && number == fail_call_) {
    // The kind is saved here so that from_then_on can fail later calls of the same kind, for
    // example every write after a failed write.
    failing_kind_ = kind;
    fail = CanMeet(kind, fault_);
  } else if (from_then_on_ && fail_call_ > 0 && number > fail_call_ && kind == failing_kind_) {
    fail = CanMeet(kind, fault_);
  }
  if (fail) ++failed_;
  return fail;
}

int FaultyFileSystem::After(int result) {
  // As a kill would: no destructor, no buffer flushed, no handler.
  if (crash_after_call_) std::_Exit(kCrashExitCode);
  return result;
}

int FaultyFileSystem::Open(const std::string& path, int flags, mode_t mode, UniqueFd* fd) {
  if (Fails(FileCall::kOpen)) return ErrnoOf(fault_);
  return After(real_.Open(path, flags, mode, fd));
}

int FaultyFileSystem::Write(int fd, const void* data, std::size_t size, std::size_t* written) {
  if (Fails(FileCall::kWrite)) {
    if (fault_ != Fault::kShortWrite) return ErrnoOf(fault_);
    // A short write is halved and rounded up: 7 bytes become 4. A one-byte write stays one byte.
    // The real write then reports fewer bytes written.
    size = size > 1 ? (size + 1) / 2 : size;
  }
  return After(real_.Write(fd, data, size, written));
}

int FaultyFileSystem::Read(int fd, void* buffer, std::size_t size, std::size_t* got) {
  if (Fails(FileCall::kRead)) return ErrnoOf(fault_);
  return After(real_.Read(fd, buffer, size, got));
}

int FaultyFileSystem::Sync(int fd) {
  if (Fails(FileCall::kSync)) return ErrnoOf(fault_);
  return After(real_.Sync(fd));
}

// The real close runs first. Fails is counted afterwards and only changes the result returned.
int FaultyFileSystem::Close(UniqueFd fd) {
  // A close that fails still gives the descriptor up, as on Linux.
  const int err = real_.Close(std::move(fd));
  return Fails(FileCall::kClose) ? ErrnoOf(fault_) : After(err);
}

int FaultyFileSystem::Stat(const std::string& path, struct stat* info) {
  if (Fails(FileCall::kStat)) return ErrnoOf(fault_);
  return After(real_.Stat(path, info));
}

int FaultyFileSystem::Link(const std::string& from, const std::string& to) {
  if (Fails(FileCall::kLink)) return ErrnoOf(fault_);
  return After(real_.Link(from, to));
}

int FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Fails(FileCall::kRename)) return ErrnoOf(fault_);
  return After(real_.Rename(from, to));
}

int FaultyFileSystem::Unlink(const std::string& path) {
  if (Fails(FileCall::kUnlink)) return ErrnoOf(fault_);
  return After(real_.Unlink(path));
}

#ifndef _WIN32
// Windows has no fork: the crash tests run on POSIX systems only.
ChildEnd RunCrashingAfter(int call, const std::function<void(FileSystem& fs)>& operation) {
  // The child makes its own faulty file system set to crash. If the operation returns, the child
  // exits with 0 and the result is kFinished.
  const pid_t child = ::fork();
  if (child < 0) return ChildEnd::kOther;
  if (child == 0) {
    FaultyFileSystem fs(call, Fault::kCrash);
    operation(fs);
    std::_Exit(0);
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status)) return ChildEnd::kOther;
  // Exit code 86 means the crash happened. Any other non-zero exit, or an end by signal, gives
  // kOther.
  if (WEXITSTATUS(status) == kCrashExitCode) return ChildEnd::kCrashed;
  return WEXITSTATUS(status) == 0 ? ChildEnd::kFinished : ChildEnd::kOther;
}
#endif

}  // namespace platform::testing
