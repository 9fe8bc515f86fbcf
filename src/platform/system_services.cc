/*
 * RealSystemServices answers these queries by calling the matching free functions of platform
 * directly. It keeps no state, so the interface adds nothing to what those functions return.
 */
#include "platform/system_services.h"

#include <string>

#include "platform/system_info.h"

namespace platform {

std::string RealSystemServices::ComputerName() { return platform::ComputerName(); }

std::string RealSystemServices::UserName() { return platform::UserName(); }

DriveType RealSystemServices::DriveTypeOf(std::string_view path) { return GetDriveType(path); }

std::string RealSystemServices::TempDirectory() { return platform::TempDirectory(); }

StatusOr<std::uint64_t> RealSystemServices::FreeSpace(std::string_view path) {
  return platform::FreeSpace(path);
}

}  // namespace platform
