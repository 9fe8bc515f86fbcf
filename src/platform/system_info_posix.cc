// Names of this computer and user, and the environment, on POSIX systems.
#include "platform/system_info.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {

std::string ComputerName() {
  const std::string given = GetEnv("PLATFORM_COMPUTER_NAME");
  if (!given.empty()) return given;
  char buffer[HOST_NAME_MAX + 1] = {};
  if (::gethostname(buffer, sizeof buffer - 1) != 0) return "";
  return buffer;
}

std::string UserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd pw;
  struct passwd* result = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_name && *result->pw_name) {
    return result->pw_name;
  }
  // Users without a password entry (containers) still have a login name.
  for (const char* var : {"USER", "LOGNAME"}) {
    const char* value = std::getenv(var);
    if (value && *value) return value;
  }
  return "";
}

std::string GetEnv(std::string_view name) {
  const std::string n(name);
  if (n.empty() || n.find('\0') != std::string::npos) return "";
  const char* value = std::getenv(n.c_str());
  return value ? value : "";
}

std::string ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) {
      std::string path(buffer.data(), static_cast<size_t>(n));
      // After the program file was replaced (an update installing a new copy)
      // the link reads "path (deleted)"; the program's place is still path.
      const std::string deleted = " (deleted)";
      if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0 &&
          ::access(path.c_str(), F_OK) != 0) {
        path.resize(path.size() - deleted.size());
      }
      return path;
    }
    buffer.resize(buffer.size() * 2);
  }
}

bool DisplayAvailable() { return !GetEnv("DISPLAY").empty() || !GetEnv("WAYLAND_DISPLAY").empty(); }

}  // namespace platform
