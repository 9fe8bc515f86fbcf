// Helpers shared by the process sources of this folder; not for use outside
// src/platform.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::detail {

// The exit codes of the last children that ended, for ChildExitCode: the
// oldest are forgotten beyond a bound. Not locked: its users hold the lock of
// their children.
class EndedChildren {
 public:
  void Note(int pid, int exit_code);
  // A new child of a pid used before: the old code is not its.
  void Forget(int pid);
  bool Find(int pid, int* exit_code) const;

 private:
  struct Ended {
    int pid;
    int exit_code;
  };
  static constexpr std::size_t kKept = 256;
  std::vector<Ended> ended_;
};

}  // namespace platform::detail
