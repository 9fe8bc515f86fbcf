// The Windows calls behind FileSystem, and the helpers of the file-system
// sources of this folder that ask the system. A descriptor is a C library
// descriptor wrapping a Windows handle (_open_osfhandle), so that UniqueFd
// closes it on both systems; reads and writes go to the handle itself.
#include "platform/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "platform/win32_detail.h"
// BCrypt after windows.h.
#include <bcrypt.h>

namespace platform {

using namespace detail;

namespace {

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

std::int64_t UnixSecondsOf(const FILETIME& time) {
  const std::int64_t ticks =
      (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // FILETIME counts 100 ns from 1601-01-01 UTC.
  return ticks / 10000000 - 11644473600LL;
}

// stat(2)'s fields from a file's attributes: the kind, the read-only
// attribute as the owner's write bit, the size and the last write (UTC).
void FillStat(const WIN32_FILE_ATTRIBUTE_DATA& data, struct stat* info) {
  std::memset(info, 0, sizeof *info);
  const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  unsigned mode = folder ? (_S_IFDIR | 0555) : (_S_IFREG | 0444);
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) || folder) mode |= 0222;
  info->st_mode = static_cast<decltype(info->st_mode)>(mode);
  info->st_nlink = 1;
  info->st_size = folder ? 0
                         : static_cast<decltype(info->st_size)>(
                               (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                               data.nFileSizeLow);
  info->st_mtime = static_cast<decltype(info->st_mtime)>(UnixSecondsOf(data.ftLastWriteTime));
  info->st_atime = static_cast<decltype(info->st_atime)>(UnixSecondsOf(data.ftLastAccessTime));
  info->st_ctime = static_cast<decltype(info->st_ctime)>(UnixSecondsOf(data.ftCreationTime));
}

// Whether a component of path is longer than the 255 characters a Windows
// file name may have (which Windows itself reports in different ways).
bool NameTooLong(std::string_view path) {
  std::size_t run = 0;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      run = 0;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++run > 255) {
      return true;
    }
  }
  return false;
}

// Renames from to to with FileRenameInfoEx and POSIX semantics, which
// replaces a file that others have open (with FILE_SHARE_DELETE, as every
// open of this layer shares). ERROR_SUCCESS, or the error.
DWORD RenameWithPosixSemantics(const std::string& from, const std::string& to) {
  const HANDLE source = ::CreateFileW(LongPath(from).c_str(), DELETE | SYNCHRONIZE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (source == INVALID_HANDLE_VALUE) return ::GetLastError();
  // The NT form of the target: "\??\C:\..." for "\\?\C:\...".
  const std::wstring target = L"\\??\\" + LongPath(to).substr(4);
  const std::size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::string buffer(bytes, '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // The first member is the Flags of FileRenameInfoEx (ReplaceIfExists of
  // older headers, in the same place).
  const DWORD flags = 0x1 /* FILE_RENAME_FLAG_REPLACE_IF_EXISTS */ |
                      0x2 /* FILE_RENAME_FLAG_POSIX_SEMANTICS */;
  std::memcpy(info, &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, target.data(), target.size() * sizeof(wchar_t));
  // FileRenameInfoEx (22), which the headers show only for Windows 10 builds.
  const auto rename_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const BOOL renamed = ::SetFileInformationByHandle(source, rename_ex, info,
                                                    static_cast<DWORD>(bytes));
  const DWORD error = renamed ? ERROR_SUCCESS : ::GetLastError();
  ::CloseHandle(source);
  return error;
}

class Win32FileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode, UniqueFd* fd) override {
    if (NameTooLong(path)) return ENAMETOOLONG;
    DWORD access = 0;
    switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
      case O_WRONLY: access = GENERIC_WRITE; break;
      case O_RDWR: access = GENERIC_READ | GENERIC_WRITE; break;
      default: access = GENERIC_READ; break;
    }
    if (flags & O_APPEND) {
      // Every write goes to the end, as O_APPEND's do.
      access = (access & GENERIC_READ) | FILE_APPEND_DATA | FILE_READ_ATTRIBUTES |
               FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
    }
    DWORD disposition = OPEN_EXISTING;
    if (flags & O_CREAT) {
      disposition = (flags & O_EXCL) ? CREATE_NEW : (flags & O_TRUNC) ? CREATE_ALWAYS : OPEN_ALWAYS;
    } else if (flags & O_TRUNC) {
      disposition = TRUNCATE_EXISTING;
    }
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    if ((flags & O_CREAT) && !(mode & S_IWUSR)) attributes = FILE_ATTRIBUTE_READONLY;
    if (flags & O_DIRECTORY) attributes |= FILE_FLAG_BACKUP_SEMANTICS;
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, (flags & O_CLOEXEC) ? FALSE : TRUE};
    // Shared as a POSIX open is: others may read, write, rename and remove it.
    const HANDLE handle = ::CreateFileW(LongPath(path).c_str(), access,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        &security, disposition, attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = ::GetLastError();
      // Creating over a read-only file is refused as access denied.
      return ErrnoOfWin32(error);
    }
    if (flags & O_DIRECTORY) {
      BY_HANDLE_FILE_INFORMATION about;
      if (!::GetFileInformationByHandle(handle, &about) ||
          !(about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(handle);
        return ENOTDIR;
      }
    }
    const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle),
                                         (flags & O_WRONLY) ? _O_WRONLY : 0);
    if (opened < 0) {
      ::CloseHandle(handle);
      return EMFILE;
    }
    fd->reset(opened);
    return 0;
  }
  int Write(int fd, const void* data, std::size_t size, std::size_t* written) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    DWORD done = 0;
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::WriteFile(handle, data, piece, &done, nullptr)) return ErrnoOfWin32(::GetLastError());
    *written = done;
    return 0;
  }
  int Read(int fd, void* buffer, std::size_t size, std::size_t* got) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    DWORD done = 0;
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    if (!::ReadFile(handle, buffer, piece, &done, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
        *got = 0;
        return 0;
      }
      return ErrnoOfWin32(error);
    }
    *got = done;
    return 0;
  }
  int Sync(int fd) override {
    const HANDLE handle = HandleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) return EBADF;
    return ::FlushFileBuffers(handle) ? 0 : ErrnoOfWin32(::GetLastError());
  }
  int Close(UniqueFd fd) override { return ::_close(fd.release()) == 0 ? 0 : errno; }
  int Stat(const std::string& path, struct stat* info) override {
    if (NameTooLong(path)) return ENAMETOOLONG;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(LongPath(path).c_str(), GetFileExInfoStandard, &data)) {
      return ErrnoOfWin32(::GetLastError());
    }
    FillStat(data, info);
    return 0;
  }
  int Link(const std::string& from, const std::string& to) override {
    return ::CreateHardLinkW(LongPath(to).c_str(), LongPath(from).c_str(), nullptr)
               ? 0
               : ErrnoOfWin32(::GetLastError());
  }
  int Rename(const std::string& from, const std::string& to) override {
    if (NameTooLong(to)) return ENAMETOOLONG;
    // Replaces a file at to in one step, as rename(2) does, also while a
    // reader has it open (POSIX semantics, Windows 10 and later); a folder
    // at to is refused.
    const DWORD posix = RenameWithPosixSemantics(from, to);
    if (posix == ERROR_SUCCESS) return 0;
    if (posix != ERROR_INVALID_PARAMETER && posix != ERROR_NOT_SUPPORTED &&
        posix != ERROR_INVALID_FUNCTION && posix != ERROR_CALL_NOT_IMPLEMENTED) {
      return ErrnoOfWin32(posix);
    }
    if (::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return ErrnoOfWin32(error);
    // Without POSIX semantics (older Windows, Wine) a file that is open
    // cannot be replaced, but it can be renamed when every open shares
    // deletion, as this layer's opens do: the file at to steps aside under
    // a work name of this process, the new one takes its name, and the old
    // one goes once its last reader closes it. For that moment the name is
    // missing; a writer waiting for the lock of the old file sees that it
    // was replaced and starts again.
    const DWORD attributes = ::GetFileAttributesW(LongPath(to).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_READONLY)) {
      return ErrnoOfWin32(error);
    }
    const std::string aside =
        JoinPath(ParentFolder(to), WorkFilePrefix(FileName(to)) + RandomHex(8) + ".tmp");
    if (!::MoveFileExW(LongPath(to).c_str(), LongPath(aside).c_str(), MOVEFILE_WRITE_THROUGH)) {
      return ErrnoOfWin32(error);
    }
    if (!::MoveFileExW(LongPath(from).c_str(), LongPath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD failed = ::GetLastError();
      (void)::MoveFileExW(LongPath(aside).c_str(), LongPath(to).c_str(), MOVEFILE_WRITE_THROUGH);
      return ErrnoOfWin32(failed);
    }
    // A file still open without shared deletion stays as a work file, swept later.
    (void)::DeleteFileW(LongPath(aside).c_str());
    return 0;
  }
  int Unlink(const std::string& path) override {
    return ::DeleteFileW(LongPath(path).c_str()) ? 0 : ErrnoOfWin32(::GetLastError());
  }
};

}  // namespace

namespace detail {

bool DirExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Status ErrorFor(int err, const std::string& resolved) {
  if ((err == ENOENT || err == ENOTDIR) &&
      (resolved.empty() || !DirExists(ParentFolder(resolved)))) {
    return Status(kPathNotFound, Status::FromErrno(err).text());
  }
  if (err == ENOTDIR) return Status(kFileNotFound, Status::FromErrno(ENOENT).text());
  return Status::FromErrno(err);
}

int StatOpenFile(int fd, struct stat* info) {
  BY_HANDLE_FILE_INFORMATION about;
  if (!::GetFileInformationByHandle(HandleOf(fd), &about)) return ErrnoOfWin32(::GetLastError());
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  data.dwFileAttributes = about.dwFileAttributes;
  data.ftCreationTime = about.ftCreationTime;
  data.ftLastAccessTime = about.ftLastAccessTime;
  data.ftLastWriteTime = about.ftLastWriteTime;
  data.nFileSizeHigh = about.nFileSizeHigh;
  data.nFileSizeLow = about.nFileSizeLow;
  FillStat(data, info);
  return 0;
}

bool OpenFileIsAt(int fd, const std::string& path) {
  BY_HANDLE_FILE_INFORMATION held;
  BY_HANDLE_FILE_INFORMATION current;
  if (!::GetFileInformationByHandle(HandleOf(fd), &held)) return false;
  const HANDLE handle =
      ::CreateFileW(LongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool got = ::GetFileInformationByHandle(handle, &current);
  ::CloseHandle(handle);
  return got && held.dwVolumeSerialNumber == current.dwVolumeSerialNumber &&
         held.nFileIndexHigh == current.nFileIndexHigh &&
         held.nFileIndexLow == current.nFileIndexLow;
}

int WaitForWriteLock(int fd) {
  // Windows' locks are mandatory: a lock on the contents would stop the
  // readers. The writers lock one byte far beyond any settings file.
  OVERLAPPED at = {};
  at.OffsetHigh = 0x7F;
  at.Offset = 0xFFFFFF00;
  if (::LockFileEx(HandleOf(fd), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return 0;
  return ErrnoOfWin32(error);
}

std::string FollowLink(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(LongPath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return path;
  }
  const HANDLE handle =
      ::CreateFileW(LongPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return path;
  std::wstring target(32768, L'\0');
  const DWORD length = ::GetFinalPathNameByHandleW(handle, target.data(), 32768, 0);
  ::CloseHandle(handle);
  if (length == 0 || length >= 32768) return path;
  target.resize(length);
  return Utf8(target);
}

void KeepOwner(const std::string& path, const struct stat& old) {
  // A file made on Windows belongs to its maker, as the replaced one did.
  (void)path;
  (void)old;
}

Status ReadOnlyError() { return StatusOfWin32(ERROR_ACCESS_DENIED); }

bool IsReadOnlyFile(const std::string& resolved) {
  const DWORD attributes = ::GetFileAttributesW(LongPath(resolved).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         (attributes & FILE_ATTRIBUTE_READONLY);
}

Status ReadAll(int fd, std::string* out) {
  out->clear();
  char buffer[65536];
  FileSystem& fs = DefaultFileSystem();
  for (;;) {
    std::size_t got = 0;
    if (const int err = fs.Read(fd, buffer, sizeof buffer, &got); err != 0) {
      return Status::FromErrno(err);
    }
    if (got == 0) return Status::Ok();
    out->append(buffer, got);
  }
}

std::string RandomHex(int digits) {
  static const char kHex[] = "0123456789abcdef";
  unsigned char bytes[16] = {};
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, sizeof bytes,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    // Fall back to something that still differs between calls and processes.
    static unsigned counter = 0;
    const unsigned long long mix = static_cast<unsigned long long>(::GetCurrentProcessId()) *
                                       2654435761u +
                                   ++counter + ::GetTickCount64();
    std::memcpy(bytes, &mix, sizeof mix);
  }
  std::string out;
  for (int i = 0; i < digits && i < 32; ++i) {
    const unsigned char b = bytes[i / 2];
    out += kHex[(i % 2) ? (b & 0xf) : (b >> 4)];
  }
  return out;
}

}  // namespace detail

FileSystem& DefaultFileSystem() {
  static Win32FileSystem* const win32 = new Win32FileSystem();
  return *win32;
}

bool LinksUnsupported(int err) { return err == EPERM || err == ENOSYS; }

bool TruncateStream(std::FILE* file, std::uint64_t size) {
  if (std::fflush(file) != 0) return false;
  const HANDLE handle = HandleOf(::_fileno(file));
  LARGE_INTEGER position = {};
  LARGE_INTEGER end = {};
  end.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts at the file pointer: move it there and back.
  if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) return false;
  const bool cut = ::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && ::SetEndOfFile(handle);
  return ::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) && cut;
}

int SetPermissions(int fd, std::uint32_t permissions) {
  // Windows keeps only the read-only attribute of these bits.
  const HANDLE handle = HandleOf(fd);
  FILE_BASIC_INFO basic;
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    return ErrnoOfWin32(::GetLastError());
  }
  if (permissions & S_IWUSR) {
    basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
  } else {
    basic.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  }
  if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)
             ? 0
             : ErrnoOfWin32(::GetLastError());
}

int SyncFolder(FileSystem& fs, const std::string& folder) {
  // Windows writes a folder's entries with the file system's own journal;
  // a folder handle cannot be flushed.
  (void)fs;
  (void)folder;
  return 0;
}

}  // namespace platform
