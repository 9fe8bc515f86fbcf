// Names of this computer and user, and the environment, on Windows.
#include "platform/system_info.h"

#include <cstdlib>

#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

std::string ComputerName() {
  const std::string given = GetEnv("PLATFORM_COMPUTER_NAME");
  if (!given.empty()) return given;
  wchar_t buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!::GetComputerNameW(buffer, &size)) return "";
  return Utf8(std::wstring_view(buffer, size));
}

std::string UserName() {
  wchar_t buffer[257];
  DWORD size = 257;
  if (!::GetUserNameW(buffer, &size) || size == 0) return GetEnv("USERNAME");
  // size counts the terminating zero.
  return Utf8(std::wstring_view(buffer, size - 1));
}

std::string GetEnv(std::string_view name) {
  const std::string n(name);
  if (n.empty() || n.find('\0') != std::string::npos) return "";
  const std::wstring wide = Wide(n);
  // The environment as Windows keeps it (UTF-16), not the C library's copy
  // in the local code page.
  const DWORD size = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  const DWORD length = ::GetEnvironmentVariableW(wide.c_str(), value.data(), size);
  if (length == 0 || length >= size) return "";
  value.resize(length);
  return Utf8(value);
}

bool DisplayAvailable() {
  // A service's window station is not visible: no one would see a window.
  USEROBJECTFLAGS flags = {};
  const HWINSTA station = ::GetProcessWindowStation();
  if (!station || !::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
    return false;
  }
  if ((flags.dwFlags & WSF_VISIBLE) == 0) return false;
  // A desktop that cannot make a window (Wine without an X display) shows
  // nothing either: a hidden window is made and taken away again.
  const HWND probe = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       nullptr, nullptr);
  if (probe == nullptr) return false;
  ::DestroyWindow(probe);
  return true;
}

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return "";
    if (length < buffer.size()) {
      buffer.resize(length);
      return Utf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
