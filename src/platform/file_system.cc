#include "platform/file_system.h"

#include <dirent.h>
#include <signal.h>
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

#include "platform/path.h"
#include "text/case.h"

namespace platform {

namespace {

bool HasNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

Status InvalidName() { return Status(kInvalidName, "Invalid argument"); }

// Hidden name prefix of a temporary file that stands in for name; short
// enough that a long file name still leaves room for the rest.
std::string TempPrefixFor(const std::string& name) { return WorkFilePrefix(name); }

bool DirExists(const std::string& path) {
  struct stat st;
  return ::stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Error of a call on path: a missing file in an existing folder is "file not
// found", a missing folder on the way is "path not found", as on Windows.
Status ErrorFor(int err, const std::string& resolved) {
  if (err == ENOENT && (resolved.empty() || !DirExists(ParentFolder(resolved)))) {
    return Status(kPathNotFound, Status::FromErrno(err).text());
  }
  return Status::FromErrno(err);
}

Status ReadOnlyError() { return Status(kAccessDenied, strerror(EACCES)); }

// The read-only attribute of the Windows machines is the owner's write bit;
// it holds for root too, so a read-only file is protected the same for all.
bool IsReadOnlyFile(const std::string& resolved) {
  struct stat st;
  return ::stat(resolved.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

class PosixFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode, UniqueFd* fd) override {
    const int opened = ::open(path.c_str(), flags, mode);
    if (opened < 0) return errno;
    fd->reset(opened);
    return 0;
  }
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

// Opens a new file with a unique name in folder (already resolved).
Status CreateUniqueFile(FileSystem& fs, const std::string& folder, std::string_view prefix,
                        std::string_view suffix, mode_t mode, std::string* path, UniqueFd* fd_out) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = JoinPath(folder, std::string(prefix) + RandomHex(8) + std::string(suffix));
    UniqueFd fd;
    const int err = fs.Open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode, &fd);
    if (err == 0) {
      *path = candidate;
      if (fd_out) *fd_out = std::move(fd);
      return Status::Ok();
    }
    if (err != EEXIST) return ErrorFor(err, candidate);
  }
  return Status::FromErrno(EEXIST);
}

}  // namespace

FileSystem& DefaultFileSystem() {
  static PosixFileSystem* const posix = new PosixFileSystem();
  return *posix;
}

Status WriteAll(FileSystem& fs, int fd, std::string_view data) {
  while (!data.empty()) {
    std::size_t written = 0;
    const int err = fs.Write(fd, data.data(), data.size(), &written);
    if (err != 0) return Status::FromErrno(err);
    // Nothing written and no error: the disk takes no more.
    if (written == 0) return Status::FromErrno(ENOSPC);
    data.remove_prefix(std::min(written, data.size()));
  }
  return Status::Ok();
}

bool LinksUnsupported(int err) { return err == EPERM || err == EOPNOTSUPP || err == ENOSYS; }

Status CreateWorkFile(FileSystem& fs, const std::string& folder, std::string_view name,
                      mode_t mode, std::string* path, UniqueFd* fd) {
  return CreateUniqueFile(fs, folder.empty() ? "." : folder, TempPrefixFor(std::string(name)),
                          ".tmp", mode, path, fd);
}

std::string JoinPath(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  std::string out(a);
  if (out.back() != '/') out += '/';
  while (!b.empty() && b.front() == '/') b.remove_prefix(1);
  out += b;
  return out;
}

std::string ResolvePath(std::string_view path) {
  if (path.empty() || HasNul(path)) return std::string(path);
  std::string out;
  size_t pos = 0;
  if (path.front() == '/') {
    // Keep leading slashes as written.
    while (pos < path.size() && path[pos] == '/') out += path[pos++];
  }
  bool missing = false;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(pos, end - pos);
    std::string name(component);
    if (!missing && !component.empty() && component != "." && component != "..") {
      const std::string candidate = out + name;
      struct stat st;
      if (::lstat(candidate.c_str(), &st) != 0) {
        if (errno == ENOENT) {
          // Look for the name without regard to letter case in its folder; when
          // several match, the first in byte order wins so the result is stable.
          const std::string folder = out.empty() ? "." : out;
          DIR* dir = ::opendir(folder.c_str());
          std::string best;
          bool found = false;
          if (dir) {
            const std::string wanted = text::Minusculas(component);
            while (const dirent* e = ::readdir(dir)) {
              const std::string_view entry = e->d_name;
              if (entry == "." || entry == "..") continue;
              if (entry.size() != component.size()) continue;  // folding keeps the length
              if (text::Minusculas(entry) == wanted && (!found || entry < best)) {
                best = std::string(entry);
                found = true;
              }
            }
            ::closedir(dir);
          }
          if (found) {
            name = best;
          } else {
            missing = true;
          }
        } else {
          missing = true;
        }
      }
    }
    out += name;
    if (end < path.size()) out += '/';
    pos = end + 1;
  }
  return out;
}

bool PathExists(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  struct stat st;
  return ::stat(ResolvePath(path).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  struct stat st;
  return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  struct stat st;
  return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameFile(std::string_view a, std::string_view b) {
  if (HasNul(a) || HasNul(b)) return false;
  const std::string ra = ResolvePath(a);
  const std::string rb = ResolvePath(b);
  struct stat sa;
  struct stat sb;
  if (::stat(ra.c_str(), &sa) == 0 && ::stat(rb.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return ra == rb;
}

bool FileInTheWay(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  std::string p = ResolvePath(path);
  for (;;) {
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    if (errno == ENOTDIR) return true;
    const std::string parent = ParentFolder(p);
    if (parent.empty() || parent == p) return false;
    p = parent;
  }
}

Status MakeDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (::mkdir(r.c_str(), 0777) == 0) return Status::Ok();
  const int err = errno;
  if (err == EEXIST) return Status(kAlreadyExists, Status::FromErrno(err).text());
  return ErrorFor(err, r);
}

Status RemoveDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (::rmdir(r.c_str()) == 0) return Status::Ok();
  const int err = errno;
  if (err == ENOTDIR) {
    struct stat st;
    if (::lstat(r.c_str(), &st) == 0) return Status(kDirectoryInvalid, strerror(ENOTDIR));
  }
  if (err == EEXIST || err == ENOTEMPTY) return Status(kDirNotEmpty, strerror(ENOTEMPTY));
  return ErrorFor(err, r);
}

Status RemoveFile(std::string_view path, FileSystem& fs) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  if (::lstat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
  if (S_ISDIR(st.st_mode)) return Status(kAccessDenied, strerror(EISDIR));
  if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) return ReadOnlyError();
  const int err = fs.Unlink(r);
  return err == 0 ? Status::Ok() : ErrorFor(err, r);
}

Status ClearReadOnly(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  if (::stat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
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
  if (::chmod(r.c_str(), (st.st_mode & 07777) & ~mode_t{0222}) != 0) return ErrorFor(errno, r);
  return Status::Ok();
}

Status CopyFile(std::string_view source, std::string_view destination, bool overwrite,
                FileSystem& fs) {
  if (HasNul(source) || HasNul(destination)) return InvalidName();
  const std::string src = ResolvePath(source);
  const std::string dst = ResolvePath(destination);
  UniqueFd in;
  if (const int err = fs.Open(src, O_RDONLY | O_CLOEXEC, 0, &in); err != 0) return ErrorFor(err, src);
  struct stat sst = {};
  if (::fstat(in.get(), &sst) != 0 || !S_ISREG(sst.st_mode)) {
    const int err = S_ISDIR(sst.st_mode) ? EISDIR : errno;
    return Status::FromErrno(err ? err : EINVAL);
  }
  struct stat dst_st;
  const int stat_error = fs.Stat(dst, &dst_st);
  if (stat_error == 0) {
    if (!overwrite) return Status(kFileExists, strerror(EEXIST));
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
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  UniqueFd out;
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
    if (got == 0) break;
    status = WriteAll(fs, out.get(), std::string_view(buffer, got));
    if (!status.ok()) break;
  }
  if (status.ok()) {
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
  if (::lstat(src.c_str(), &sst) != 0) return ErrorFor(errno, src);
  struct stat dst_st;
  if (::lstat(dst.c_str(), &dst_st) == 0) {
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
  return ErrorFor(err, ::access(src.c_str(), F_OK) == 0 ? dst : src);
}

Status ReadFile(std::string_view path, std::string* contents) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  const UniqueFd fd(::open(r.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return ErrorFor(errno, r);
  struct stat st;
  if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) return Status(kAccessDenied, strerror(EISDIR));
  std::string data;
  const Status s = ReadAll(fd.get(), &data);
  if (s.ok() && contents) *contents = std::move(data);
  return s;
}

namespace {

Status WriteWithFlags(std::string_view path, std::string_view contents, int mode_flag) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (IsReadOnlyFile(r)) return ReadOnlyError();
  FileSystem& fs = DefaultFileSystem();
  UniqueFd fd;
  if (const int err = fs.Open(r, O_WRONLY | O_CREAT | O_CLOEXEC | mode_flag, 0666, &fd); err != 0) {
    return ErrorFor(err, r);
  }
  Status s = WriteAll(fs, fd.get(), contents);
  if (const int err = fs.Close(std::move(fd)); err != 0 && s.ok()) s = Status::FromErrno(err);
  return s;
}

}  // namespace

Status WriteFile(std::string_view path, std::string_view contents) {
  return WriteWithFlags(path, contents, O_TRUNC);
}

Status AppendFile(std::string_view path, std::string_view contents) {
  return WriteWithFlags(path, contents, O_APPEND);
}

Status WriteFileAtomic(std::string_view path, std::string_view contents, FileSystem& fs) {
  if (HasNul(path)) return InvalidName();
  std::string r = ResolvePath(path);
  // A symbolic link is written where it points; the rename must not replace it.
  struct stat link_st;
  char real[PATH_MAX];
  if (::lstat(r.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode) && ::realpath(r.c_str(), real)) r = real;
  struct stat st;
  const bool exists = ::stat(r.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Status(kAccessDenied, strerror(EISDIR));
  if (exists && !(st.st_mode & S_IWUSR)) return ReadOnlyError();
  const std::string folder = ParentFolder(r);
  if (!DirExists(folder)) {
    struct stat fst;
    if (::stat(folder.empty() ? "." : folder.c_str(), &fst) == 0) return Status(kPathNotFound, strerror(ENOTDIR));
    return ErrorFor(errno == ENOTDIR ? ENOENT : errno, r);
  }
  std::string temp;
  UniqueFd fd;
  Status s = CreateWorkFile(fs, folder, FileName(r), 0666, &temp, &fd);
  if (!s.ok()) return s;
  s = WriteAll(fs, fd.get(), contents);
  if (s.ok() && exists) {
    // The new file keeps the old one's permissions and, where allowed, owner.
    (void)::fchmod(fd.get(), st.st_mode & 07777);
    if (::geteuid() == 0) (void)::fchown(fd.get(), st.st_uid, st.st_gid);
  }
  if (s.ok()) {
    if (const int err = fs.Sync(fd.get()); err != 0) s = Status::FromErrno(err);
  }
  if (const int err = fs.Close(std::move(fd)); err != 0 && s.ok()) s = Status::FromErrno(err);
  if (s.ok()) {
    if (const int err = fs.Rename(temp, r); err != 0) s = ErrorFor(err, r);
  }
  if (!s.ok()) (void)fs.Unlink(temp);
  return s;
}

Status GetFileInfo(std::string_view path, FileInfo* info) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  if (::stat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
  if (info) {
    info->is_directory = S_ISDIR(st.st_mode);
    info->read_only = !(st.st_mode & S_IWUSR);
    info->size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    info->modified_utc = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  }
  return Status::Ok();
}

namespace {

size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

bool Glob(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t star_m = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star_m = m++;
      star_n = n;
    } else if (m < mask.size() && mask[m] == '?') {
      n += std::min(Utf8Length(static_cast<unsigned char>(name[n])), name.size() - n);
      ++m;
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++n;
      ++m;
    } else if (star_m != std::string_view::npos) {
      m = star_m + 1;
      star_n += std::min(Utf8Length(static_cast<unsigned char>(name[star_n])), name.size() - star_n);
      n = star_n;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  const std::string n = text::Minusculas(name);
  const std::string m = text::Minusculas(mask);
  if (Glob(n, m)) return true;
  // As on Windows, "name.*" also matches "name" without an extension.
  if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0 &&
      n.find('.') == std::string::npos) {
    return Glob(n, std::string_view(m).substr(0, m.size() - 2));
  }
  return false;
}

Status ListDirectory(std::string_view folder, std::string_view mask, ListWhat what,
                     std::vector<DirEntry>* entries) {
  if (entries) entries->clear();
  if (HasNul(folder)) return InvalidName();
  const std::string r = ResolvePath(folder);
  DIR* dir = ::opendir(r.empty() ? "." : r.c_str());
  if (!dir) {
    const int err = errno;
    if (err == ENOTDIR) return Status(kDirectoryInvalid, strerror(ENOTDIR));
    if (err == ENOENT) return Status(kPathNotFound, strerror(ENOENT));
    return ErrorFor(err, r);
  }
  std::vector<DirEntry> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesMask(name, mask)) continue;
    bool is_dir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      is_dir = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (what == ListWhat::kFilesOnly && is_dir) continue;
    if (what == ListWhat::kFoldersOnly && !is_dir) continue;
    found.push_back(DirEntry{std::string(name), is_dir});
  }
  ::closedir(dir);
  // Sorted without regard to letter case, as the Windows listings read.
  std::vector<std::pair<std::string, DirEntry>> keyed;
  keyed.reserve(found.size());
  for (DirEntry& e : found) keyed.emplace_back(text::Minusculas(e.name), std::move(e));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
  });
  found.clear();
  for (auto& k : keyed) found.push_back(std::move(k.second));
  if (entries) *entries = std::move(found);
  return Status::Ok();
}

std::string CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.c_str());
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
}

Status SetCurrentDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (::chdir(r.c_str()) == 0) return Status::Ok();
  const int err = errno;
  if (err == ENOTDIR) {
    struct stat st;
    if (::stat(r.c_str(), &st) == 0) return Status(kDirectoryInvalid, strerror(ENOTDIR));
  }
  return ErrorFor(err, r);
}

std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = (env && *env) ? env : "/tmp";
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

Status MakeTempFile(std::string_view folder, std::string_view prefix, std::string_view suffix,
                    std::string* path) {
  if (HasNul(folder) || HasNul(prefix) || HasNul(suffix)) return InvalidName();
  if (prefix.find('/') != std::string_view::npos || suffix.find('/') != std::string_view::npos) {
    return Status(kInvalidName, "Invalid file name");
  }
  const std::string r = ResolvePath(folder);
  std::string created;
  const Status s = CreateUniqueFile(DefaultFileSystem(), r.empty() ? "." : r, prefix, suffix, 0666,
                                    &created, nullptr);
  if (s.ok() && path) *path = created;
  return s;
}

std::string WorkFilePrefix(std::string_view name) {
  return "." + std::string(name.substr(0, 64)) + "." + std::to_string(::getpid()) + "_";
}

namespace {

// The number that text is made of; 0 when it is not only digits.
int PidOf(std::string_view text) {
  if (text.empty() || text.size() > 9) return 0;
  int pid = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

constexpr std::int64_t kStaleWorkFileSeconds = 60;

}  // namespace

int WorkFileProcess(std::string_view name) {
  // ".name.PID_RANDOM.tmp"
  constexpr std::string_view kTmp = ".tmp";
  if (name.size() > 1 && name.front() == '.' && name.ends_with(kTmp)) {
    std::string_view rest = name.substr(0, name.size() - kTmp.size());
    const size_t dot = rest.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
      rest.remove_prefix(dot + 1);
      const size_t underscore = rest.find('_');
      if (underscore != std::string_view::npos) return PidOf(rest.substr(0, underscore));
    }
    return 0;
  }
  // "table.tps.newPID" and its journal "table.tps.newPID-journal"
  constexpr std::string_view kNew = ".tps.new";
  constexpr std::string_view kJournal = "-journal";
  std::string_view rest = name;
  if (rest.ends_with(kJournal)) rest.remove_suffix(kJournal.size());
  const size_t pos = text::Minusculas(rest).rfind(kNew);
  if (pos == std::string_view::npos || pos == 0) return 0;
  return PidOf(rest.substr(pos + kNew.size()));
}

int RemoveStaleWorkFiles(std::string_view folder) {
  if (folder.empty() || HasNul(folder)) return 0;
  const std::string r = ResolvePath(folder);
  DIR* dir = ::opendir(r.c_str());
  if (!dir) return 0;
  std::vector<std::string> stale;
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  while (const dirent* e = ::readdir(dir)) {
    const int pid = WorkFileProcess(e->d_name);
    if (pid <= 0 || pid == ::getpid()) continue;
    const std::string path = JoinPath(r, e->d_name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - static_cast<std::int64_t>(st.st_mtime) < kStaleWorkFileSeconds) continue;
    // Checked last: the process table is the dearest to ask.
    if (::kill(pid, 0) == 0 || errno == EPERM) continue;
    stale.push_back(path);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& path : stale) removed += ::unlink(path.c_str()) == 0 ? 1 : 0;
  return removed;
}

DriveType DriveTypeOfFileSystem(std::int64_t fs_magic, std::string_view mount_type,
                                bool removable_device) {
  constexpr std::int64_t kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kFuse = 0x65735546,
                         kAfs = 0x5346414F, kCoda = 0x73757245, kCeph = 0x00C36400,
                         kNcp = 0x564C, kUdf = 0x15013346, kRamfs = 0x858458F6;
  switch (static_cast<std::uint32_t>(fs_magic)) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case static_cast<std::uint32_t>(kCifs):
    case static_cast<std::uint32_t>(kSmb2):
    case static_cast<std::uint32_t>(kAfs):
    case static_cast<std::uint32_t>(kCoda):
    case static_cast<std::uint32_t>(kCeph):
    case static_cast<std::uint32_t>(kNcp):
      return DriveType::kNetwork;
    case TMPFS_MAGIC:
    case static_cast<std::uint32_t>(kRamfs):
      return DriveType::kRamDisk;
    case ISOFS_SUPER_MAGIC:
    case static_cast<std::uint32_t>(kUdf):
      return DriveType::kCdRom;
    case static_cast<std::uint32_t>(kFuse): {
      // FUSE carries both network file systems and local ones (ntfs-3g on a
      // disk is "fuseblk"); the mount's type says which.
      static const char* const kNetworkFuse[] = {"sshfs", "rclone", "s3fs", "gcsfuse", "davfs",
                                                 "curlftpfs", "gvfsd-fuse", "glusterfs",
                                                 "ceph-fuse", "smbnetfs", "nfs", "cifs"};
      std::string_view sub = mount_type;
      if (sub.substr(0, 5) == "fuse.") sub.remove_prefix(5);
      for (const char* n : kNetworkFuse) {
        if (sub == n) return DriveType::kNetwork;
      }
      break;
    }
    default:
      break;
  }
  return removable_device ? DriveType::kRemovable : DriveType::kFixed;
}

namespace {

// Unescapes the octal escapes of /proc/self/mountinfo fields.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string oct = field.substr(i + 1, 3);
      if (oct.size() == 3 && std::all_of(oct.begin(), oct.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::stoi(oct, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// File-system type of the mount holding path (an absolute existing path).
std::string MountTypeOf(const std::string& path) {
  std::ifstream in("/proc/self/mountinfo");
  std::string line, best_type;
  size_t best_len = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, devno, root, mount_point, field;
    fields >> id >> parent >> devno >> root >> mount_point;
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    const std::string mp = UnescapeMountField(mount_point);
    const bool under = mp == "/" || path == mp ||
                       (path.size() > mp.size() && path.compare(0, mp.size(), mp) == 0 && path[mp.size()] == '/');
    if (under && mp.size() >= best_len) {
      best_len = mp.size();
      best_type = type;
    }
  }
  return best_type;
}

bool ReadSysFlag(const std::string& file) {
  std::ifstream in(file);
  int value = 0;
  return (in >> value) && value == 1;
}

bool IsRemovableDevice(dev_t dev) {
  const std::string base = "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
  if (ReadSysFlag(base + "/removable")) return true;
  // A partition: the flag sits on the whole disk, its parent in sysfs.
  char real[PATH_MAX];
  if (::realpath(base.c_str(), real)) {
    return ReadSysFlag(ParentFolder(real) + "/removable");
  }
  return false;
}

bool Unreachable(int err) { return err == EIO || err == ESTALE || err == ENOTCONN || err == EHOSTDOWN; }

}  // namespace

DriveType GetDriveType(std::string_view path) {
  if (path.size() >= 2 && ((path[0] == '/' && path[1] == '/') || (path[0] == '\\' && path[1] == '\\'))) {
    return DriveType::kNetwork;
  }
  if (HasNul(path)) return DriveType::kInvalid;
  std::string p = path.empty() ? "." : ResolvePath(path);
  if (p.front() != '/') {
    const std::string cwd = CurrentDirectory();
    if (cwd.empty()) return DriveType::kInvalid;
    p = JoinPath(cwd, p);
  }
  // Nearest existing folder or file on the way up.
  for (;;) {
    struct stat st;
    if (::stat(p.c_str(), &st) == 0) {
      struct statfs fs;
      if (::statfs(p.c_str(), &fs) != 0) {
        return Unreachable(errno) ? DriveType::kInvalid : DriveType::kUnknown;
      }
      char real[PATH_MAX];
      const std::string canonical = ::realpath(p.c_str(), real) ? std::string(real) : p;
      const std::string type =
          static_cast<std::uint32_t>(fs.f_type) == 0x65735546u ? MountTypeOf(canonical) : "";
      return DriveTypeOfFileSystem(static_cast<std::uint32_t>(fs.f_type), type, IsRemovableDevice(st.st_dev));
    }
    const int err = errno;
    if (Unreachable(err)) return DriveType::kInvalid;
    if (err != ENOENT && err != ENOTDIR && err != ENAMETOOLONG) return DriveType::kUnknown;
    if (p == "/") return DriveType::kInvalid;
    p = ParentFolder(p);
  }
}

StatusOr<std::uint64_t> FreeSpace(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path.empty() ? "." : path);
  struct statvfs vfs;
  if (::statvfs(r.c_str(), &vfs) != 0) return ErrorFor(errno, r);
  return static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

Status TryExclusiveOpen(std::string_view path) {
  const std::string resolved = ResolvePath(path);
  const int fd = ::open(resolved.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno);
  Status result;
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
