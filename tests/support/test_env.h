// The machine as the tests give it to the code: system services that answer
// with chosen names and record what they were asked to start, and an Env of
// a test's file system and clock with them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"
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
  Status start_result;
  Status reboot_result;
  std::vector<std::string> started;  // services started, in order
  std::vector<std::string> calls;    // "start NAME", "reboot", in order
};

// An Env of the given file system (the real one by default) and clock, with
// recording services.
class TestEnv {
 public:
  explicit TestEnv(Clock& clock, FileSystem& files = DefaultFileSystem())
      : env_{files, clock, services_} {}
  TestEnv(const TestEnv&) = delete;
  TestEnv& operator=(const TestEnv&) = delete;
  Env& env() { return env_; }
  operator Env&() { return env_; }  // NOLINT: passed where an Env is taken
  RecordingServices& services() { return services_; }

 private:
  RecordingServices services_;
  Env env_;
};

}  // namespace platform::testing
