// Paths with the letter case they have on disk, and what stands at a path,
// on Windows. Windows itself already matches names without regard to case;
// resolving gives back the case stored on disk, as on the other systems.
#include "platform/file_system.h"

#include <cerrno>

#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

namespace {

// Length of the part of path that names a root and is kept as written:
// "C:\", "C:", "\\server\share\", or the separators a path begins with.
std::size_t RootLength(std::string_view path) {
  // "\\server\share\x" gives 15: the loop steps over "server\" and "share\". "\\?\C:\x" gives 7
  // the same way, with "?" and "C:" as its two parts.
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // "\\server\share\" (also "\\?\C:\", whose "?" is its server).
    std::size_t pos = 2;
    for (int part = 0; part < 2 && pos < path.size(); ++part) {
      while (pos < path.size() && !IsSeparator(path[pos])) ++pos;
      if (pos < path.size()) ++pos;
    }
    if (path.substr(0, 4) == "\\\\?\\" && pos < path.size() && path.size() >= 6 &&
        path[5] == ':') {
      // "\\?\C:\": the drive is part of the root.
      pos = 7 <= path.size() ? 7 : path.size();
    }
    return pos;
  }
  std::size_t pos = 0;
  // "C:\foo" gives 3, "C:foo" gives 2 and "/foo" gives 1: the drive, if any, plus the separators
  // that follow.
  if (path.size() >= 2 && path[1] == ':') pos = 2;
  while (pos < path.size() && IsSeparator(path[pos])) ++pos;
  return pos;
}

// The attributes of what stands at path (following a link), or false.
bool AttributesOf(std::string_view path, BY_HANDLE_FILE_INFORMATION* about) {
  // Zero access rights with FILE_FLAG_BACKUP_SEMANTICS let folders be opened too. Without
  // FILE_FLAG_OPEN_REPARSE_POINT, the open follows a link to its target, so the information
  // returned is the target's.
  const HANDLE handle =
      ::CreateFileW(LongPath(path).c_str(), 0,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  // The handle is closed before returning, whether or not the query worked.
  const bool got = ::GetFileInformationByHandle(handle, about);
  ::CloseHandle(handle);
  return got;
}

DWORD PlainAttributes(std::string_view path) {
  // GetFileAttributesW reads the entry itself without following a link, unlike AttributesOf.
  return ::GetFileAttributesW(LongPath(path).c_str());
}

}  // namespace

std::string ResolvePath(std::string_view path) {
  if (path.empty() || HasNul(path)) return std::string(path);
  // The root is copied as written. The loop then splits on either separator and asks
  // FindFirstFileW for each component, taking the name the disk stores. For example,
  // "C:\DATA\notes.TXT" over a folder "Data" holding "Notes.txt" comes back as
  // "C:\Data\Notes.txt".
  const std::size_t root = RootLength(path);
  std::string out(path.substr(0, root));
  std::size_t pos = root;
  bool missing = false;
  while (pos < path.size()) {
    std::size_t end = pos;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view component = path.substr(pos, end - pos);
    std::string name(component);
    // Names containing "*" or "?" are not looked up, since FindFirstFileW would read them as a
    // pattern and return whatever matched first.
    if (!missing && !component.empty() && component != "." && component != ".." &&
        component.find_first_of("*?") == std::string_view::npos) {
      WIN32_FIND_DATAW found;
      const HANDLE find = ::FindFirstFileW(LongPath(out + name).c_str(), &found);
      if (find != INVALID_HANDLE_VALUE) {
        name = Utf8(found.cFileName);
        ::FindClose(find);
      } else {
        // After the first component that is not found, the rest of the path is copied as written.
        missing = true;
      }
    }
    out += name;
    // Each separator is kept as written, so a mix of '/' and '\' survives resolution.
    if (end < path.size()) out += path[end];
    pos = end + 1;
  }
  return out;
}

bool PathExists(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  // This does not follow a link, so a link whose target is gone still exists here.
  return PlainAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  BY_HANDLE_FILE_INFORMATION about;
  return AttributesOf(path, &about) && (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsRegularFile(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  BY_HANDLE_FILE_INFORMATION about;
  // Anything that can be opened and is not a folder counts as a regular file.
  return AttributesOf(path, &about) && !(about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SameFile(std::string_view a, std::string_view b) {
  if (HasNul(a) || HasNul(b)) return false;
  BY_HANDLE_FILE_INFORMATION about_a;
  BY_HANDLE_FILE_INFORMATION about_b;
  if (AttributesOf(a, &about_a) && AttributesOf(b, &about_b)) {
    // The volume serial number and the file index together identify a file. When either side
    // cannot be opened, the long-path texts are compared ordinally, ignoring case.
    return about_a.dwVolumeSerialNumber == about_b.dwVolumeSerialNumber &&
           about_a.nFileIndexHigh == about_b.nFileIndexHigh &&
           about_a.nFileIndexLow == about_b.nFileIndexLow;
  }
  const std::wstring wa = LongPath(a);
  const std::wstring wb = LongPath(b);
  return ::CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool FileInTheWay(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  // Trailing separators are dropped first so that the climb starts at the named entry itself.
  std::string p = WithoutTrailingSeparators(path);
  for (;;) {
    const DWORD attributes = PlainAttributes(p);
    if (attributes != INVALID_FILE_ATTRIBUTES) return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    const std::string parent = ParentFolder(p);
    // The climb stops before the root, so a missing drive or share is never reported as a file in
    // the way.
    if (parent.empty() || parent == p || parent.size() <= RootLength(p)) return false;
    p = parent;
  }
}

std::uint64_t FileIdentity(std::string_view path) {
  if (HasNul(path)) return 0;
  BY_HANDLE_FILE_INFORMATION about;
  if (!AttributesOf(path, &about)) return 0;
  // Returns the file index alone, high word over low, without the volume; 0 means the file could
  // not be opened.
  return (static_cast<std::uint64_t>(about.nFileIndexHigh) << 32) | about.nFileIndexLow;
}

bool MayReadAndWrite(std::string_view path) {
  if (HasNul(path)) return false;
  const DWORD attributes = PlainAttributes(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // An existing folder is answered yes without a test. A file is tried with a real read-write open
  // that is closed at once; that open fails on a read-only attribute or an access list that denies
  // it.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return true;
  const HANDLE handle = ::CreateFileW(LongPath(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(handle);
  return true;
}

bool IsDirectoryNotLink(std::string_view path) {
  if (HasNul(path)) return false;
  const DWORD attributes = PlainAttributes(path);
  // Junctions and folder links carry FILE_ATTRIBUTE_REPARSE_POINT, so they do not count as folders
  // here.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::string ShortPath(std::string_view path) {
  if (path.empty() || HasNul(path)) return std::string(path);
  // Without the "\\?\" prefix: the short form is for programs that do not
  // take long paths.
  std::wstring wide = Wide(path);
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  // The first call returns the buffer size needed, terminator included. The second returns the
  // length written, without the terminator; a length not below size means the answer grew between
  // the calls. Any failure gives back the path as passed.
  const DWORD size = ::GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size == 0) return std::string(path);
  std::wstring buffer(size, L'\0');
  const DWORD length = ::GetShortPathNameW(wide.c_str(), buffer.data(), size);
  if (length == 0 || length >= size) return std::string(path);
  buffer.resize(length);
  return Utf8(buffer);
}

Status GetFileInfo(std::string_view path, FileInfo* info) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  BY_HANDLE_FILE_INFORMATION about;
  if (!AttributesOf(r, &about)) {
    // The Windows error is turned into an errno before ErrorFor builds the status.
    return ErrorFor(ErrnoOfWin32(::GetLastError()), r);
  }
  if (info) {
    const DWORD attributes = about.dwFileAttributes;
    info->is_directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info->is_regular = !info->is_directory;
    // The type comes from the followed target, while is_link needs the entry's own attributes.
    const DWORD own = PlainAttributes(r);
    info->is_link = own != INVALID_FILE_ATTRIBUTES && (own & FILE_ATTRIBUTE_REPARSE_POINT);
    // Folders are never read_only here. The permissions are made up from the two flags: 0777 for
    // folders, 0444 for read-only files and 0666 for the rest.
    info->read_only = !info->is_directory && (attributes & FILE_ATTRIBUTE_READONLY);
    info->permissions = info->is_directory ? 0777 : info->read_only ? 0444 : 0666;
    info->size = info->is_directory ? 0
                                    : (static_cast<std::uint64_t>(about.nFileSizeHigh) << 32) |
                                          about.nFileSizeLow;
    const std::int64_t ticks =
        (static_cast<std::int64_t>(about.ftLastWriteTime.dwHighDateTime) << 32) |
        about.ftLastWriteTime.dwLowDateTime;
    // 100 ns from 1601-01-01 UTC.
    info->modified_utc = ticks / 10000000 - 11644473600LL;
    // The remainder below one second, counted in 100 ns ticks, times 100 gives nanoseconds: a
    // remainder of 1234567 gives 123456700.
    info->modified_nanoseconds = (ticks % 10000000) * 100;
  }
  return Status::Ok();
}

}  // namespace platform
