// The POSIX system calls behind FileSystem, and the helpers of the
// file-system sources of this folder that ask the system.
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

namespace detail {



// An empty path stands for the current folder; stat follows symbolic links, so a link to a folder
// counts as a folder, and any failure of stat counts as no folder.
bool DirExists(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT turns into kPathNotFound only when the folder above is missing too: for "a/b/c" with no
// folder "a/b" it is path not found, with "a/b" present it stays the plain errno status. An empty
// path is always path not found.
Status ErrorFor(int err, const std::string& resolved) {
  if (err == ENOENT && (resolved.empty() || !DirExists(ParentFolder(resolved)))) {
    return Status(kPathNotFound, Status::FromErrno(err).text());
  }
  return Status::FromErrno(err);
}

int StatOpenFile(int fd, struct stat* info) { return ::fstat(fd, info) == 0 ? 0 : errno; }

// Two stats name the same file when device and inode agree; stat follows links, so a link at path
// to the open file also counts. A failed fstat or stat gives false.
bool OpenFileIsAt(int fd, const std::string& path) {
  struct stat held, current;
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &current) == 0 &&
         held.st_dev == current.st_dev && held.st_ino == current.st_ino;
}

// The zeroed flock has start and length 0, which locks the whole file however far it grows. An
// open-file-description lock belongs to the open file, not the process, so two descriptors of one
// process still exclude each other. EINTR is retried; EINVAL, ENOLCK and EOPNOTSUPP mean the file
// system keeps no locks and give 0.
int WaitForWriteLock(int fd) {
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int rc;
  while ((rc = ::fcntl(fd, F_OFD_SETLKW, &lock)) != 0 && errno == EINTR) {
  }
  if (rc != 0 && errno != EINVAL && errno != ENOLCK && errno != EOPNOTSUPP) return errno;
  return 0;
}

// Only a link in the last place is followed; realpath then resolves every link on the way into an
// absolute path. A dangling link makes realpath fail, and path is returned unchanged.
std::string FollowLink(const std::string& path) {
  struct stat st;
  char real[PATH_MAX];
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), real)) return real;
  return path;
}

// A failing chown is ignored: the new file then keeps this process's owner.
void KeepOwner(const std::string& path, const struct stat& old) {
  if (::geteuid() == 0) (void)::chown(path.c_str(), old.st_uid, old.st_gid);
}

Status ReadOnlyError() { return Status(kAccessDenied, strerror(EACCES)); }

// False for a folder, a missing file or one stat cannot reach.
bool IsReadOnlyFile(const std::string& resolved) {
  struct stat st;
  return ::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}


// Reads to the end in 64 KiB pieces, retrying EINTR; on an error out keeps the bytes read before
// it.
Status ReadAll(int fd, std::string* out) {
  out->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Status::FromErrno(errno);
    }
    if (n == 0) return Status::Ok();
    out->append(buffer, static_cast<size_t>(n));
  }
}

// Each byte gives two digits, high half first: byte 0xa7 gives "a7". Without getrandom only the
// first sizeof mix bytes vary, the rest stay zero. A digits of 0 or less gives "".
std::string RandomHex(int digits) {
  static const char kHex[] = "0123456789abcdef";
  unsigned char bytes[16] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Fall back to something that still differs between calls and processes.
    static unsigned counter = 0;
    const unsigned long mix = static_cast<unsigned long>(::getpid()) * 2654435761u + ++counter +
                              static_cast<unsigned long>(::time(nullptr));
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

namespace {

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode, UniqueFd* fd) override {
    const int opened = ::open(path.c_str(), flags, mode);
    if (opened < 0) return errno;
    fd->reset(opened);
    return 0;
  }
  // One write, which may take fewer than size bytes; *written tells how many, and the caller
  // writes the rest.
  int Write(int fd, const void* data, std::size_t size, std::size_t* written) override {
    ssize_t n;
    while ((n = ::write(fd, data, size)) < 0 && errno == EINTR) {
    }
    if (n < 0) return errno;
    *written = static_cast<std::size_t>(n);
    return 0;
  }
  int Read(int fd, void* buffer, std::size_t size, std::size_t* got) override {
    ssize_t n;
    while ((n = ::read(fd, buffer, size)) < 0 && errno == EINTR) {
    }
    if (n < 0) return errno;
    *got = static_cast<std::size_t>(n);
    return 0;
  }
  int Sync(int fd) override { return ::fsync(fd) == 0 ? 0 : errno; }
  // The descriptor is released first so UniqueFd does not close it a second time; it is gone even
  // when close reports an error.
  int Close(UniqueFd fd) override { return ::close(fd.release()) == 0 ? 0 : errno; }
  int Stat(const std::string& path, struct stat* info) override {
    return ::stat(path.c_str(), info) == 0 ? 0 : errno;
  }
  int Link(const std::string& from, const std::string& to) override {
    return ::link(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }
  int Unlink(const std::string& path) override {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
  }
};

}  // namespace

FileSystem& DefaultFileSystem() {
  // Never destroyed, so it stays usable while other static objects are torn down at exit.
  static PosixFileSystem* const posix = new PosixFileSystem();
  return *posix;
}


bool LinksUnsupported(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS; }

// The stream is flushed first, so bytes still buffered are not written past the new end
// afterwards.
bool TruncateStream(std::FILE* file, std::uint64_t size) {
  return std::fflush(file) == 0 && ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

int SetPermissions(int fd, std::uint32_t permissions) {
  return ::fchmod(fd, static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}



// The folder's fsync makes a create or rename in it lasting. Errors that mean the folder cannot be
// opened or synced here, such as EROFS on a read-only mount, count as success.
int SyncFolder(FileSystem& fs, const std::string& folder) {
  UniqueFd folder_fd;
  int err = fs.Open(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0,
                    &folder_fd);
  if (err == 0) err = fs.Sync(folder_fd.get());
  if (err == EACCES || err == EPERM || err == EINVAL || err == EROFS || err == EOPNOTSUPP) return 0;
  return err;
}

}  // namespace platform
