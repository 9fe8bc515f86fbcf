// The machine as the tests give it to the code: system services that answer
// with chosen names and record what they were asked to start, processes that
// record every program started and may answer for one instead of running it,
// and an Env of a test's file system and clock with them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system_services.h"

namespace platform::testing {

// Names and folders as set (by default the machine's own); services and
// reboots recorded, never done.
class RecordingServices final : public SystemServices {
 public:
  std::string ComputerName() override {
    return computer_name.empty() ? RealSystemServices().ComputerName() : computer_name;
  }
  std::string UserName() override {
    return user_name.empty() ? RealSystemServices().UserName() : user_name;
  }
  DriveType DriveTypeOf(std::string_view path) override {
    return drive_type == DriveType::kUnknown ? RealSystemServices().DriveTypeOf(path) : drive_type;
  }
  std::string TempDirectory() override {
    return temp_directory.empty() ? RealSystemServices().TempDirectory() : temp_directory;
  }
  StatusOr<std::uint64_t> FreeSpace(std::string_view path) override {
    if (free_space) return *free_space;
    return RealSystemServices().FreeSpace(path);
  }
  Status StartService(std::string_view name) override {
    started.emplace_back(name);
    calls.push_back("start " + std::string(name));
    return start_result;
  }
  Status Reboot() override {
    calls.push_back("reboot");
    return reboot_result;
  }

  std::string computer_name;                  // empty: the machine's
  std::string user_name;                      // empty: the machine's
  DriveType drive_type = DriveType::kUnknown; // kUnknown: the real drive's type
  std::string temp_directory;                 // empty: the machine's
  std::optional<std::uint64_t> free_space;    // unset: the real volume's
  Status start_result;
  Status reboot_result;
  std::vector<std::string> started;  // services started, in order
  std::vector<std::string> calls;    // "start NAME", "reboot", in order
};

// Every start recorded; a program named in refused (by its file name, as
// written) fails to start with that status; one named in answers does not
// run: its answer is called with the command line and its result is the
// program's exit code. Other programs run for real.
class FakeProcesses final : public Processes {
 public:
  using Answer = std::function<int(const std::string& command_line)>;

  Status Start(std::string_view program, std::string_view command_line,
               const StartOptions& options, int* pid) override {
    started.push_back(command_line.empty()
                          ? std::string(program)
                          : std::string(program) + " " + std::string(command_line));
    const auto refusal = refused.find(platform::FileName(program));
    if (refusal != refused.end()) return refusal->second;
    const auto it = answers.find(platform::FileName(program));
    if (it == answers.end()) return real_.Start(program, command_line, options, pid);
    const int fake = kFirstFakePid + static_cast<int>(exit_codes_.size());
    exit_codes_[fake] = it->second(std::string(command_line));
    if (pid != nullptr) *pid = fake;
    return Status::Ok();
  }
  bool ExitCode(int pid, int* exit_code) override {
    const auto it = exit_codes_.find(pid);
    if (it == exit_codes_.end()) return real_.ExitCode(pid, exit_code);
    *exit_code = it->second;
    return true;
  }
  bool Alive(int pid) override { return exit_codes_.count(pid) == 0 && real_.Alive(pid); }

  std::map<std::string, Answer> answers;  // by the executable's file name
  std::map<std::string, Status> refused;  // programs that do not start, and why
  std::vector<std::string> started;       // "program command line" (or "program"), in order

 private:
  static constexpr int kFirstFakePid = 1 << 30;  // beyond any real process id
  RealProcesses real_;
  std::map<int, int> exit_codes_;  // fake pid -> exit code
};

// An Env of the given file system (the real one by default) and clock, with
// recording services and processes.
class TestEnv {
 public:
  explicit TestEnv(Clock& clock, FileSystem& files = DefaultFileSystem())
      : env_{files, clock, processes_, services_} {}
  TestEnv(const TestEnv&) = delete;
  TestEnv& operator=(const TestEnv&) = delete;
  Env& env() { return env_; }
  operator Env&() { return env_; }  // NOLINT: passed where an Env is taken
  RecordingServices& services() { return services_; }
  FakeProcesses& processes() { return processes_; }

 private:
  FakeProcesses processes_;
  RecordingServices services_;
  Env env_;
};

}  // namespace platform::testing
