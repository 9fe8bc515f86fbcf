// UTF-16 conversions, long paths and error codes of the Windows calls.
#include "platform/win32_detail.h"

#include <cerrno>

namespace platform::detail {

std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  // The first call has no buffer and returns the number of UTF-16 units needed. The second fills
  // exactly that many, with no terminating zero.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), length);
  return out;
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  // This uses the same measure-then-fill steps as Wide and yields exactly the UTF-8 bytes, with no
  // trailing zero.
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring LongPath(std::string_view path) {
  std::wstring wide = Wide(path.empty() ? std::string_view(".") : path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // A path already in the prefixed form is returned with only its slashes turned, so it never gets
  // a second prefix.
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // GetFullPathNameW resolves "." and ".." and a relative path, which the
  // prefixed form would take literally.
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  // When the full path cannot be found, the turned path is returned as it is, without a prefix.
  if (size == 0) return wide;
  std::wstring full(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  // The first call's size counts the terminating zero and the second's does not, so this resize
  // drops that zero (for example 12, then 11).
  full.resize(size);
  // A share such as \\server\dir becomes \\?\UNC\server\dir: the two leading backslashes give way
  // to the UNC prefix.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string Win32ErrorText(DWORD error) {
  wchar_t* buffer = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its pointer in
  // buffer, which LocalFree then releases.
  std::string text = length ? Utf8(std::wstring_view(buffer, length)) : std::string();
  if (buffer) ::LocalFree(buffer);
  // System messages end with a line break, which is trimmed here along with trailing spaces.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  // Codes without system text still get a readable message that carries the number.
  if (text.empty()) text = "Windows error " + std::to_string(error);
  return text;
}

Status StatusOfWin32(DWORD error) {
  if (error == ERROR_SUCCESS) return Status::Ok();
  return Status(static_cast<int>(error), Win32ErrorText(error));
}

int ErrnoOfWin32(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND: return ENOENT;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_LOCK_VIOLATION: return EAGAIN;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return ENOSYS;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_INVALID_HANDLE: return EINVAL;
    case ERROR_BAD_EXE_FORMAT: return ENOEXEC;
    default: return EIO;
  }
}

}  // namespace platform::detail
