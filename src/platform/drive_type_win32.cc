// Drive types and free space on Windows: the system's own answers.
#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

namespace {

// The root folder of the volume holding path ("C:\", "\\server\share\"),
// "" when Windows cannot tell.
std::wstring VolumeRoot(std::string_view path) {
  const std::wstring full = LongPath(path);
  wchar_t root[MAX_PATH + 1];
  if (!::GetVolumePathNameW(full.c_str(), root, MAX_PATH + 1)) {
    // A path that is not there: its drive or share, from the text.
    const std::size_t prefix = full.rfind(L"\\\\?\\UNC\\", 0) == 0 ? 8 : 4;
    std::size_t end = full.find(L'\\', prefix);
    if (prefix == 8 && end != std::wstring::npos) end = full.find(L'\\', end + 1);
    std::wstring guess = full.substr(0, end == std::wstring::npos ? full.size() : end);
    return guess + L"\\";
  }
  return root;
}

}  // namespace

DriveType GetDriveType(std::string_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
      path.substr(0, 4) != "\\\\?\\") {
    return DriveType::kNetwork;
  }
  if (HasNul(path)) return DriveType::kInvalid;
  std::wstring root = VolumeRoot(path.empty() ? "." : path);
  // GetDriveTypeW wants "C:\" or "\\server\share\", not the "\\?\" forms.
  if (root.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    root = L"\\\\" + root.substr(8);
  } else if (root.rfind(L"\\\\?\\", 0) == 0) {
    root = root.substr(4);
  }
  switch (::GetDriveTypeW(root.c_str())) {
    case DRIVE_NO_ROOT_DIR: return DriveType::kInvalid;
    case DRIVE_REMOVABLE: return DriveType::kRemovable;
    case DRIVE_FIXED: return DriveType::kFixed;
    case DRIVE_REMOTE: return DriveType::kNetwork;
    case DRIVE_CDROM: return DriveType::kCdRom;
    case DRIVE_RAMDISK: return DriveType::kRamDisk;
    default: return DriveType::kUnknown;
  }
}

StatusOr<std::uint64_t> FreeSpace(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path.empty() ? "." : path);
  ULARGE_INTEGER available;
  if (!::GetDiskFreeSpaceExW(LongPath(r).c_str(), &available, nullptr, nullptr)) {
    return StatusOfWin32(::GetLastError());
  }
  return static_cast<std::uint64_t>(available.QuadPart);
}

}  // namespace platform
