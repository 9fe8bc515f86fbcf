// Folder listings by Windows-style masks, and the current folder, on Windows.
#include <algorithm>
#include <utility>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "platform/win32_detail.h"
#include "text/case.h"

namespace platform {

using namespace detail;

namespace detail {

Status ReadFolder(const std::string& r, std::string_view mask, ListWhat what,
                  std::vector<DirEntry>* found) {
  const DWORD attributes = ::GetFileAttributesW(LongPath(r).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return StatusOfWin32(ERROR_PATH_NOT_FOUND);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return StatusOfWin32(ERROR_DIRECTORY);
  // Every entry, matched by our own mask rules: Windows' own matching also
  // tries the short 8.3 names, which would list names the mask does not show.
  std::wstring pattern = LongPath(r);
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW entry;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return Status::Ok();
    return StatusOfWin32(error);
  }
  do {
    const std::string name = Utf8(entry.cFileName);
    if (name == "." || name == "..") continue;
    if (!MatchesMask(name, mask)) continue;
    const bool is_dir = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (what == ListWhat::kFilesOnly && is_dir) continue;
    if (what == ListWhat::kFoldersOnly && !is_dir) continue;
    found->push_back(DirEntry{name, is_dir});
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return Status::Ok();
}

}  // namespace detail

std::string CurrentDirectory() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return "";
  std::wstring buffer(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, buffer.data());
  if (length == 0 || length >= size) return "";
  buffer.resize(length);
  return Utf8(buffer);
}

Status SetCurrentDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  const DWORD attributes = ::GetFileAttributesW(LongPath(r).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return StatusOfWin32(ERROR_DIRECTORY);
  }
  // The current folder is set without the "\\?\" prefix, which Windows does
  // not take there; a folder that long cannot be current.
  std::wstring wide = Wide(r);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (::SetCurrentDirectoryW(wide.c_str())) return Status::Ok();
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND) return StatusOfWin32(ERROR_PATH_NOT_FOUND);
  return StatusOfWin32(error);
}

}  // namespace platform
