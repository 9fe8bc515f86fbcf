// What the programs ask of the operating system beyond files and time: the
// machine's and user's names, drive types, the temporary folder, and the
// calls that change the machine itself. Behind an interface so that tests
// give other names and never start services or reboot for real.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/status.h"

namespace platform {

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // This computer's name (see platform::ComputerName).
  virtual std::string ComputerName() = 0;
  // The login name of the process's user; empty when unknown.
  virtual std::string UserName() = 0;
  // The type of the drive holding path (see platform::GetDriveType).
  virtual DriveType DriveTypeOf(std::string_view path) = 0;
  // The system's temporary folder.
  virtual std::string TempDirectory() = 0;
  // The bytes free to this user on the volume holding path.
  virtual StatusOr<std::uint64_t> FreeSpace(std::string_view path) = 0;
  // Starts a system service by name ("systemctl start NAME" here).
  virtual Status StartService(std::string_view name) = 0;
  // Asks the machine to restart.
  virtual Status Reboot() = 0;
};

class RealSystemServices final : public SystemServices {
 public:
  std::string ComputerName() override;
  std::string UserName() override;
  DriveType DriveTypeOf(std::string_view path) override;
  std::string TempDirectory() override;
  StatusOr<std::uint64_t> FreeSpace(std::string_view path) override;
  Status StartService(std::string_view name) override;
  Status Reboot() override;
};

}  // namespace platform
