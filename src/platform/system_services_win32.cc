// Services and restarts through Windows' own programs, SC.EXE and shutdown.exe.
#include "platform/system_services.h"

#include <string>

#include "platform/process.h"

namespace platform {

namespace {

// Runs one of Windows' programs without a window and turns a failing exit
// code into an error.
Status RunSystemProgram(const std::string& program, const std::string& arguments) {
  int exit_code = 0;
  StartOptions options;
  options.hidden = true;
  const Status s = RunProcess(program, arguments, options, &exit_code);
  if (!s.ok()) return s;
  if (exit_code != 0) {
    return Status(kGeneralFailure,
                  program + " " + arguments + " ended with code " + std::to_string(exit_code));
  }
  return Status::Ok();
}

}  // namespace

Status RealSystemServices::StartService(std::string_view name) {
  // A name that begins with "/" or "-" would be read as an option.
  if (name.empty() || name.front() == '-' || name.front() == '/') {
    return Status(kInvalidParameter, "Invalid service name");
  }
  return RunSystemProgram("SC.EXE", "start " + QuoteArgument(name));
}

Status RealSystemServices::Reboot() { return RunSystemProgram("shutdown.exe", "/r /t 0"); }

}  // namespace platform
