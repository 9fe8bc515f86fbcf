// Calls that change the machine itself. They sit behind an interface so tests
// replace them and never start services or reboot for real.
#pragma once

#include <string_view>

#include "platform/status.h"

namespace platform {

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // Starts a system service by name ("systemctl start NAME" here).
  virtual Status StartService(std::string_view name) = 0;
  // Asks the machine to restart.
  virtual Status Reboot() = 0;
};

class RealSystemServices final : public SystemServices {
 public:
  Status StartService(std::string_view name) override;
  Status Reboot() override;
};

}  // namespace platform
