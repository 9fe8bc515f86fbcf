// Files and folders made, removed, copied, renamed, read and written, on
// Windows. The read-only attribute is Windows' own.
#include "platform/file_system.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

namespace {

// A Windows handle closed when it goes out of scope.
class Handle {
 public:
  // Takes ownership of the handle. A failed CreateFileW gives INVALID_HANDLE_VALUE, and the
  // destructor closes nothing in that case.
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // Both failure values are checked: CreateFileW reports failure as INVALID_HANDLE_VALUE, while
  // other Windows calls use a null handle.
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

DWORD AttributesOf(const std::string& resolved) {
  return ::GetFileAttributesW(LongPath(resolved).c_str());
}

bool SetAttributes(const std::string& resolved, DWORD attributes) {
  // Clearing the last attribute leaves 0, for example removing read-only from a file that had no
  // other attribute. That empty set is written as FILE_ATTRIBUTE_NORMAL.
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileAttributesW(LongPath(resolved).c_str(), attributes);
}

// The error of the last Windows call on resolved, as the other systems
// give it: a missing folder on the way is "path not found".
Status LastErrorFor(const std::string& resolved) {
  // GetLastError is read first, before any other call here, because any later Windows call could
  // overwrite it.
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
    return ErrorFor(ErrnoOfWin32(error), resolved);
  }
  return StatusOfWin32(error);
}

// Maps a C runtime descriptor to its Windows handle, so the handle-based time and type calls can
// work on files opened through FileSystem.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

Status MakeDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  // Only the last component is measured, and trailing separators are dropped first. For "a/b/" the
  // length of "b" is checked. A name over 255 bytes is refused before the system is asked to
  // create it.
  if (FileName(WithoutTrailingSeparators(r)).size() > 255) return StatusOfWin32(ERROR_FILENAME_EXCED_RANGE);
  if (::CreateDirectoryW(LongPath(r).c_str(), nullptr)) return Status::Ok();
  const DWORD error = ::GetLastError();
  // An existing file and an existing folder both come back as ERROR_ALREADY_EXISTS, whichever code
  // the system chose.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    return StatusOfWin32(ERROR_ALREADY_EXISTS);
  }
  // A missing parent is always reported as path-not-found, never as file-not-found.
  if (error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND) {
    return StatusOfWin32(ERROR_PATH_NOT_FOUND);
  }
  return StatusOfWin32(error);
}

Status RemoveDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  const DWORD attributes = AttributesOf(r);
  // A file at the path is refused with ERROR_DIRECTORY. A missing path passes this check and gets
  // RemoveDirectoryW's own error.
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return StatusOfWin32(ERROR_DIRECTORY);
  }
  if (::RemoveDirectoryW(LongPath(r).c_str())) return Status::Ok();
  return LastErrorFor(r);
}

Status RemoveFile(std::string_view path, FileSystem& fs) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  const DWORD attributes = AttributesOf(r);
  // Attributes are read before anything is removed. A folder is refused with access denied, and a
  // read-only file with ReadOnlyError, so Unlink is only ever tried on a writable file.
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorFor(r);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return StatusOfWin32(ERROR_ACCESS_DENIED);
  if (attributes & FILE_ATTRIBUTE_READONLY) return ReadOnlyError();
  // Unlink goes through fs, so a test can make this step fail. Its errno is turned into a Status
  // that names the resolved path.
  const int err = fs.Unlink(r);
  return err == 0 ? Status::Ok() : ErrorFor(err, r);
}

Status ClearReadOnly(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  const DWORD attributes = AttributesOf(r);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorFor(r);
  // A file that is already writable is left untouched, with no attribute write.
  if (!(attributes & FILE_ATTRIBUTE_READONLY)) return Status::Ok();
  if (!SetAttributes(r, attributes & ~FILE_ATTRIBUTE_READONLY)) return LastErrorFor(r);
  return Status::Ok();
}

Status SetExecutable(std::string_view path) {
  // Windows runs a program by its name, not by a permission: only check
  // that it is there.
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (AttributesOf(r) == INVALID_FILE_ATTRIBUTES) return LastErrorFor(r);
  return Status::Ok();
}

Status SetReadOnly(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  const DWORD attributes = AttributesOf(r);
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastErrorFor(r);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Status::Ok();
  // The read-only bit is added to the existing attributes. FILE_ATTRIBUTE_NORMAL is dropped
  // because it is valid only on its own. A folder is returned Ok above without being changed.
  if (!SetAttributes(r, (attributes | FILE_ATTRIBUTE_READONLY) & ~FILE_ATTRIBUTE_NORMAL)) {
    return LastErrorFor(r);
  }
  return Status::Ok();
}

namespace detail {

Status OpenRegularForReading(FileSystem& fs, const std::string& resolved, UniqueFd* fd,
                             struct stat* st) {
  const DWORD attributes = AttributesOf(resolved);
  // A folder is refused before the open, with its own message. A path whose attributes cannot be
  // read is left for the open to report.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return Status(kAccessDenied, "Is a directory");
  }
  UniqueFd opened;
  if (const int err = fs.Open(resolved, O_RDONLY | O_CLOEXEC, 0, &opened); err != 0) {
    return ErrorFor(err, resolved);
  }
  // The stat fills *st even when the checks below fail. *fd is moved in only when every check
  // passes.
  if (const int err = fs.Stat(resolved, st); err != 0) return Status::FromErrno(err);
  // Both tests are needed. GetFileType rejects pipes and character devices by their handle, and
  // S_ISREG rejects anything stat does not call a regular file.
  if (::GetFileType(HandleOf(opened.get())) != FILE_TYPE_DISK || !S_ISREG(st->st_mode)) {
    return Status(kAccessDenied, "not a regular file");
  }
  *fd = std::move(opened);
  return Status::Ok();
}

}  // namespace detail

Status CopyFile(std::string_view source, std::string_view destination, bool overwrite,
                FileSystem& fs) {
  if (HasNul(source) || HasNul(destination)) return InvalidName();
  const std::string src = ResolvePath(source);
  const std::string dst = ResolvePath(destination);
  UniqueFd in;
  struct stat sst = {};
  if (Status opened = OpenRegularForReading(fs, src, &in, &sst); !opened.ok()) return opened;
  struct stat dst_st;
  // The destination is inspected before anything is opened for writing. A missing file, or a
  // missing folder on the way (ENOENT, ENOTDIR), lets the copy go on.
  const int stat_error = fs.Stat(dst, &dst_st);
  if (stat_error == 0) {
    if (!overwrite) return StatusOfWin32(ERROR_FILE_EXISTS);
    if (SameFile(src, dst)) {
      // Truncating the destination would destroy the source.
      return Status(kSharingViolation, "Source and destination are the same file");
    }
    if (S_ISDIR(dst_st.st_mode)) return StatusOfWin32(ERROR_ACCESS_DENIED);
    if (!(dst_st.st_mode & S_IWUSR)) return ReadOnlyError();
  } else if (stat_error != ENOENT && stat_error != ENOTDIR) {
    // Not knowing what is there, nothing is written over it.
    return ErrorFor(stat_error, dst);
  }
  // Without overwrite, O_EXCL makes the open fail with EEXIST if a file appeared after the stat.
  // That case is mapped to ERROR_FILE_EXISTS below. With overwrite, O_TRUNC empties the
  // destination.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  UniqueFd out;
  if (const int err = fs.Open(dst, flags, 0666, &out); err != 0) {
    if (err == EEXIST) return StatusOfWin32(ERROR_FILE_EXISTS);
    return ErrorFor(err, dst);
  }
  Status status;
  char buffer[65536];
  // The file is copied in 64 KiB chunks until a read returns 0 bytes. The first read or write
  // error ends the loop and becomes the status.
  for (;;) {
    std::size_t got = 0;
    if (const int err = fs.Read(in.get(), buffer, sizeof buffer, &got); err != 0) {
      status = Status::FromErrno(err);
      break;
    }
    if (got == 0) break;
    status = WriteAll(fs, out.get(), std::string_view(buffer, got));
    if (!status.ok()) break;
  }
  if (status.ok()) {
    // The source's last-write time is put on the destination through both handles, after all the
    // data has been written.
    FILETIME written;
    if (!::GetFileTime(HandleOf(in.get()), nullptr, nullptr, &written) ||
        !::SetFileTime(HandleOf(out.get()), nullptr, nullptr, &written)) {
      status = StatusOfWin32(::GetLastError());
    }
    // The copy carries the source's attributes, read-only included.
    (void)SetPermissions(out.get(), sst.st_mode & 0777);
  }
  // A close failure is reported only when nothing failed before it, so the first error is the one
  // returned.
  if (const int err = fs.Close(std::move(out)); err != 0 && status.ok()) {
    status = Status::FromErrno(err);
  }
  // Half a file is worse than none.
  if (!status.ok()) {
    // Read-only is cleared first because Windows refuses to delete a read-only file.
    // SetPermissions above may just have set that bit on the partial copy.
    const DWORD attributes = AttributesOf(dst);
    if (attributes != INVALID_FILE_ATTRIBUTES) SetAttributes(dst, attributes & ~FILE_ATTRIBUTE_READONLY);
    (void)fs.Unlink(dst);
  }
  return status;
}

Status RenameFile(std::string_view source, std::string_view destination, FileSystem& fs) {
  if (HasNul(source) || HasNul(destination)) return InvalidName();
  const std::string src = ResolvePath(source);
  std::string dst = ResolvePath(destination);
  const DWORD source_attributes = AttributesOf(src);
  if (source_attributes == INVALID_FILE_ATTRIBUTES) return LastErrorFor(src);
  const bool source_is_folder = (source_attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const DWORD dst_attributes = AttributesOf(dst);
  if (dst_attributes != INVALID_FILE_ATTRIBUTES) {
    if (SameFile(src, dst)) {
      // Only the letter case changes: give the name the case the caller
      // wrote, by way of a name of our own (a rename onto a name that
      // matches without case can leave the name as it was).
      dst = JoinPath(ResolvePath(ParentFolder(std::string(destination))),
                     FileName(std::string(destination)));
      if (dst == src) return Status::Ok();
      // The step name is built with WorkFilePrefix, so WorkFileProcess reads this process's id
      // from it if it is ever left behind.
      const std::string step = JoinPath(ParentFolder(src), WorkFilePrefix(FileName(src)) + "case.tmp");
      if (const int err = fs.Rename(src, step); err != 0) return ErrorFor(err, src);
      if (const int err = fs.Rename(step, dst); err != 0) {
        (void)fs.Rename(step, src);
        return ErrorFor(err, dst);
      }
      return Status::Ok();
    } else if (source_is_folder || (dst_attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return StatusOfWin32(ERROR_ALREADY_EXISTS);
    } else if (dst_attributes & FILE_ATTRIBUTE_READONLY) {
      return ReadOnlyError();
    }
  }
  const int err = fs.Rename(src, dst);
  if (err == 0) return Status::Ok();
  // Only files cross volumes. A folder on another volume gets the rename's own EXDEV error.
  if (err == EXDEV && !source_is_folder) {
    // Another volume: copy next to the destination, then rename there.
    std::string temp;
    // The work file is made in the destination's folder, so the final rename stays on one volume.
    // CopyFile then overwrites it and gives it the source's permissions.
    Status s = CreateWorkFile(fs, ParentFolder(dst), FileName(dst), 0600, &temp, nullptr);
    if (!s.ok()) return s;
    s = CopyFile(src, temp, true, fs);
    if (s.ok()) {
      if (const int renamed = fs.Rename(temp, dst); renamed != 0) s = ErrorFor(renamed, dst);
    }
    if (!s.ok()) {
      (void)fs.Unlink(temp);
      return s;
    }
    // The source is removed only once the destination is in place. If that removal fails, both
    // copies remain and the error names the source.
    if (const int removed = fs.Unlink(src); removed != 0) return ErrorFor(removed, src);
    return Status::Ok();
  }
  // The error names the destination while the source still exists, and the source once it has
  // gone.
  return ErrorFor(err, AttributesOf(src) != INVALID_FILE_ATTRIBUTES ? dst : src);
}

Status ResizeFile(std::string_view path, std::uint64_t size) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  // The share flags let other openers keep the file open during the resize. Only an existing file
  // is opened.
  Handle file(::CreateFileW(LongPath(r).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return LastErrorFor(r);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  // What a longer file gains reads as zero bytes.
  if (!::SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) || !::SetEndOfFile(file.get())) {
    return StatusOfWin32(::GetLastError());
  }
  return Status::Ok();
}

Status WriteFileAtomic(std::string_view path, std::string_view contents, FileSystem& fs) {
  if (HasNul(path)) return InvalidName();
  // A symbolic link is written where it points; the rename must not replace it.
  const std::string r = FollowLink(ResolvePath(path));
  const DWORD attributes = AttributesOf(r);
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // These checks refuse before any work file is created: a folder at the path, a read-only file,
  // or a missing parent folder. An empty folder means the current folder, as CreateWorkFile uses
  // ".".
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return StatusOfWin32(ERROR_ACCESS_DENIED);
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return ReadOnlyError();
  const std::string folder = ParentFolder(r);
  if (!folder.empty() && !DirExists(folder)) return StatusOfWin32(ERROR_PATH_NOT_FOUND);
  std::string temp;
  UniqueFd fd;
  Status s = CreateWorkFile(fs, folder, FileName(r), 0666, &temp, &fd);
  if (!s.ok()) return s;
  s = WriteAll(fs, fd.get(), contents);
  if (s.ok()) {
    // The data is flushed to disk before the rename. A reader then never sees the new name holding
    // less than the whole contents.
    if (const int err = fs.Sync(fd.get()); err != 0) s = Status::FromErrno(err);
  }
  if (const int err = fs.Close(std::move(fd)); err != 0 && s.ok()) s = Status::FromErrno(err);
  if (s.ok() && exists) {
    // The new file keeps the old one's attributes.
    SetAttributes(temp, attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE));
  }
  if (s.ok()) {
    // The rename over r replaces the old file in one step. After any failure the work file is
    // removed, and the original stays as it was.
    if (const int err = fs.Rename(temp, r); err != 0) s = ErrorFor(err, r);
  }
  if (!s.ok()) (void)fs.Unlink(temp);
  return s;
}

Status TryExclusiveOpen(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  // An open that shares nothing: refused while any other process has the
  // file open, whatever for.
  Handle file(::CreateFileW(LongPath(resolved).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.valid()) return Status::Ok();
  const DWORD error = ::GetLastError();
  // Both a sharing violation and a lock violation mean the file is in use elsewhere, and both
  // become kSharingViolation.
  if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
    return Status(kSharingViolation, "O arquivo já está sendo usado por outro processo.");
  }
  return StatusOfWin32(error);
}

}  // namespace platform
