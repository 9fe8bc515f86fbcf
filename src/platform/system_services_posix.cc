// Services and restarts through systemd.
#include "platform/system_services.h"

#include <string>

#include "platform/process.h"

namespace platform {

namespace {

// Runs systemctl and turns a failing exit code into an error.
Status RunSystemctl(const std::string& arguments) {
  int exit_code = 0;
  StartOptions options;
  options.hidden = true;
  const Status s = RunProcess("systemctl", arguments, options, &exit_code);
  if (!s.ok()) return s;
  if (exit_code != 0) {
    return Status(kGeneralFailure, "systemctl " + arguments + " ended with code " + std::to_string(exit_code));
  }
  return Status::Ok();
}

}  // namespace

Status RealSystemServices::StartService(std::string_view name) {
  // A name that begins with "-" would be read as an option of systemctl.
  if (name.empty() || name.front() == '-') return Status(kInvalidParameter, "Invalid service name");
  return RunSystemctl("start " + QuoteArgument(name));
}

Status RealSystemServices::Reboot() { return RunSystemctl("reboot"); }

}  // namespace platform
