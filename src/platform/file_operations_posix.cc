// Files and folders made, removed, copied, renamed, read and written.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "text/case.h"

namespace platform {

using namespace detail;

Status MakeDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  // The mode 0777 is further reduced by the process umask.
  if (::mkdir(r.c_str(), 0777) == 0) return Status::Ok();
  const int err = errno;
  // EEXIST becomes kAlreadyExists with the system's own text, whether a file or a folder stands
  // there.
  if (err == EEXIST) return Status(kAlreadyExists, Status::FromErrno(err).text());
  return ErrorFor(err, r);
}

Status RemoveDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (::rmdir(r.c_str()) == 0) return Status::Ok();
  const int err = errno;
  // ENOTDIR with the path itself present means it names something that is not a folder. When lstat
  // fails too, a component above is the non-folder, and ErrorFor reports it.
  if (err == ENOTDIR) {
    struct stat st;
    if (::lstat(r.c_str(), &st) == 0) return Status(kDirectoryInvalid, strerror(ENOTDIR));
  }
  // Systems may report a folder that is not empty with either EEXIST or ENOTEMPTY; both become
  // kDirNotEmpty.
  if (err == EEXIST || err == ENOTEMPTY) return Status(kDirNotEmpty, strerror(ENOTEMPTY));
  return ErrorFor(err, r);
}

Status RemoveFile(std::string_view path, FileSystem& fs) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  // lstat is used, so a link is removed itself, whatever its target.
  if (::lstat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
  if (S_ISDIR(st.st_mode)) return Status(kAccessDenied, strerror(EISDIR));
  // A regular file without the owner's write bit is refused, even though unlink itself needs only
  // write access to the folder.
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return ReadOnlyError();
  const int err = fs.Unlink(r);
  return err == 0 ? Status::Ok() : ErrorFor(err, r);
}

Status ClearReadOnly(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  if (::stat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
  // Only the owner's write bit is added, and a file that already has it is not touched.
  if (st.st_mode & S_IWUSR) return Status::Ok();
  if (::chmod(r.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return ErrorFor(errno, r);
  return Status::Ok();
}

Status SetExecutable(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  if (::stat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
  const mode_t mode = st.st_mode & 07777;
  // Execute where there is read: owner, group, others.
  const mode_t executavel = mode | ((mode & 0444) >> 2);
  if (executavel != mode && ::chmod(r.c_str(), executavel) != 0) return ErrorFor(errno, r);
  return Status::Ok();
}

Status SetReadOnly(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  if (::stat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
  // All three write bits are cleared and the rest are kept, so 0664 becomes 0444.
  if (::chmod(r.c_str(), (st.st_mode & 07777) & ~mode_t{0222}) != 0) return ErrorFor(errno, r);
  return Status::Ok();
}

namespace detail {

Status OpenRegularForReading(FileSystem& fs, const std::string& resolved, UniqueFd* fd,
                             struct stat* st) {
  UniqueFd opened;
  // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type is then checked
  // on the opened descriptor, so what is checked is exactly what was opened. *fd is set only on
  // success.
  if (const int err = fs.Open(resolved, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, &opened); err != 0) {
    return ErrorFor(err, resolved);
  }
  if (::fstat(opened.get(), st) != 0) return Status::FromErrno(errno);
  if (S_ISDIR(st->st_mode)) return Status(kAccessDenied, strerror(EISDIR));
  if (!S_ISREG(st->st_mode)) return Status(kAccessDenied, "not a regular file");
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
  // An existing destination is checked before anything is opened for writing. ENOENT and ENOTDIR
  // mean nothing is there, and the open below reports any real problem.
  const int stat_error = fs.Stat(dst, &dst_st);
  if (stat_error == 0) {
    if (!overwrite) return Status(kFileExists, strerror(EEXIST));
    // The same device and inode means the destination is the source itself, perhaps under another
    // name or through a hard link.
    if (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) {
      // Truncating the destination would destroy the source.
      return Status(kSharingViolation, "Source and destination are the same file");
    }
    if (S_ISDIR(dst_st.st_mode)) return Status(kAccessDenied, strerror(EISDIR));
    if (!(dst_st.st_mode & S_IWUSR)) return ReadOnlyError();
  } else if (stat_error != ENOENT && stat_error != ENOTDIR) {
    // Not knowing what is there, nothing is written over it.
    return ErrorFor(stat_error, dst);
  }
  // Without overwrite, O_EXCL makes a file that appeared since the check fail with EEXIST rather
  // than be written over.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  UniqueFd out;
  // A new file gets the source's permission bits. A read-only source still yields a writable
  // descriptor, because the mode applies only to later opens.
  if (const int err = fs.Open(dst, flags, sst.st_mode & 0777, &out); err != 0) {
    if (err == EEXIST) return Status(kFileExists, strerror(EEXIST));
    return ErrorFor(err, dst);
  }
  Status status;
  char buffer[65536];
  for (;;) {
    std::size_t got = 0;
    if (const int err = fs.Read(in.get(), buffer, sizeof buffer, &got); err != 0) {
      status = Status::FromErrno(err);
      break;
    }
    // A read of 0 bytes marks the end of the source; copying goes in pieces of up to 64 KiB.
    if (got == 0) break;
    status = WriteAll(fs, out.get(), std::string_view(buffer, got));
    if (!status.ok()) break;
  }
  if (status.ok()) {
    // The access and modification times come from the source, and failing to set them fails the
    // copy.
    const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
    if (::futimens(out.get(), times) != 0) status = Status::FromErrno(errno);
    // The copy carries the source's attributes, read-only included.
    (void)::fchmod(out.get(), sst.st_mode & 0777);
  }
  if (const int err = fs.Close(std::move(out)); err != 0 && status.ok()) status = Status::FromErrno(err);
  // Half a file is worse than none.
  if (!status.ok()) (void)fs.Unlink(dst);
  return status;
}

Status RenameFile(std::string_view source, std::string_view destination, FileSystem& fs) {
  if (HasNul(source) || HasNul(destination)) return InvalidName();
  const std::string src = ResolvePath(source);
  std::string dst = ResolvePath(destination);
  struct stat sst;
  // Both ends are looked at with lstat, so links are renamed, not what they point to.
  if (::lstat(src.c_str(), &sst) != 0) return ErrorFor(errno, src);
  struct stat dst_st;
  if (::lstat(dst.c_str(), &dst_st) == 0) {
    // The destination already resolves to the source, as when only the letter case differs. For
    // "dir/notes.txt" renamed to "dir/Notes.txt", the destination first resolves to
    // "dir/notes.txt"; rebuilding it from the resolved folder and the written name gives
    // "dir/Notes.txt".
    if (dst_st.st_dev == sst.st_dev && dst_st.st_ino == sst.st_ino) {
      // Only the letter case changes: give the name the case the caller wrote.
      dst = JoinPath(ResolvePath(ParentFolder(std::string(destination))), FileName(std::string(destination)));
      if (dst == src) return Status::Ok();
    } else if (S_ISDIR(sst.st_mode) || S_ISDIR(dst_st.st_mode)) {
      return Status(kAlreadyExists, strerror(EEXIST));
    } else if (S_ISREG(dst_st.st_mode) && !(dst_st.st_mode & S_IWUSR)) {
      return ReadOnlyError();
    }
  }
  const int err = fs.Rename(src, dst);
  if (err == 0) return Status::Ok();
  // Across file systems only regular files move, by copying. The work file sits in the
  // destination's folder, so the final rename stays on one file system and the destination never
  // holds half a copy. The source is unlinked last; if that fails, both copies remain and the
  // error names the source.
  if (err == EXDEV && S_ISREG(sst.st_mode)) {
    // Another file system: copy next to the destination, then rename there.
    std::string temp;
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
    if (const int removed = fs.Unlink(src); removed != 0) return ErrorFor(removed, src);
    return Status::Ok();
  }
  // When the source still exists, the failure is charged to the destination; otherwise it is
  // charged to the source.
  return ErrorFor(err, ::access(src.c_str(), F_OK) == 0 ? dst : src);
}

Status ResizeFile(std::string_view path, std::uint64_t size) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  // truncate follows links and either cuts the file short or lengthens it with zero bytes.
  if (::truncate(r.c_str(), static_cast<off_t>(size)) != 0) return ErrorFor(errno, r);
  return Status::Ok();
}

Status WriteFileAtomic(std::string_view path, std::string_view contents, FileSystem& fs) {
  if (HasNul(path)) return InvalidName();
  std::string r = ResolvePath(path);
  // A symbolic link is written where it points; the rename must not replace it.
  struct stat link_st;
  char real[PATH_MAX];
  // Only a link whose target realpath can resolve is swapped for that target; otherwise the path
  // is used as given.
  if (::lstat(r.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode) && ::realpath(r.c_str(), real)) r = real;
  struct stat st;
  const bool exists = ::stat(r.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Status(kAccessDenied, strerror(EISDIR));
  if (exists && !(st.st_mode & S_IWUSR)) return ReadOnlyError();
  const std::string folder = ParentFolder(r);
  if (!DirExists(folder)) {
    struct stat fst;
    // The parent must already be a folder. When it exists as something else, the result is
    // kPathNotFound; a non-folder further up is reported as ENOENT.
    if (::stat(folder.empty() ? "." : folder.c_str(), &fst) == 0) return Status(kPathNotFound, strerror(ENOTDIR));
    return ErrorFor(errno == ENOTDIR ? ENOENT : errno, r);
  }
  std::string temp;
  UniqueFd fd;
  // The work file is made in the same folder, so the final rename replaces the old file in one
  // step and readers see either the old contents or the new.
  Status s = CreateWorkFile(fs, folder, FileName(r), 0666, &temp, &fd);
  if (!s.ok()) return s;
  s = WriteAll(fs, fd.get(), contents);
  if (s.ok() && exists) {
    // The new file keeps the old one's permissions and, where allowed, owner.
    (void)::fchmod(fd.get(), st.st_mode & 07777);
    // Only root may give a file away, so for any other user the new file stays owned by the
    // caller.
    if (::geteuid() == 0) (void)::fchown(fd.get(), st.st_uid, st.st_gid);
  }
  if (s.ok()) {
    // The data reaches the disk before the rename, so the name is never switched to contents that
    // were not yet written.
    if (const int err = fs.Sync(fd.get()); err != 0) s = Status::FromErrno(err);
  }
  if (const int err = fs.Close(std::move(fd)); err != 0 && s.ok()) s = Status::FromErrno(err);
  if (s.ok()) {
    if (const int err = fs.Rename(temp, r); err != 0) s = ErrorFor(err, r);
  }
  // On any failure the old file is left untouched and the work file is removed.
  if (!s.ok()) (void)fs.Unlink(temp);
  return s;
}

Status TryExclusiveOpen(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  const int fd = ::open(resolved.c_str(), O_RDWR | O_CLOEXEC);
  // An open that fails, whether for lack of the file or of write permission, returns its errno.
  if (fd < 0) return Status::FromErrno(errno);
  Status result;
  // A write lease is granted only while no other descriptor has the file open, so success means
  // nobody else is using it; the lease is released at once.
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
    const int err = errno;
    // EAGAIN: another process has it open. Where leases are not offered
    // (some network file systems), or not to us (a file of another owner in
    // a shared installation: only the owner may take one), the open for
    // writing is all we can test.
    if (err == EAGAIN || err == EBUSY) {
      result = Status(kSharingViolation,
                      "O arquivo já está sendo usado por outro processo.");
    } else if (err != EINVAL && err != ENOLCK && err != EACCES) {
      result = Status::FromErrno(err);
    }
  } else {
    (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
  }
  ::close(fd);
  return result;
}

}  // namespace platform
