// The temporary folder on Windows.
#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

std::string TempDirectory() {
  // GetTempPathW reads TMP, then TEMP, then USERPROFILE, as every Windows
  // program finds its temporary folder.
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) return WithoutTrailingSeparators("C:\\Windows\\Temp");
  return WithoutTrailingSeparators(Utf8(std::wstring_view(buffer, length)));
}

}  // namespace platform
