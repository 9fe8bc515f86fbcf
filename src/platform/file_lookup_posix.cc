// Paths resolved without regard to letter case, and what stands at a path.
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


std::string ResolvePath(std::string_view path) {
  // Empty paths and paths containing a NUL byte come back unchanged.
  if (path.empty() || HasNul(path)) return std::string(path);
  std::string out;
  size_t pos = 0;
  if (path.front() == '/') {
    // Keep leading slashes as written.
    while (pos < path.size() && path[pos] == '/') out += path[pos++];
  }
  // Once a component cannot be found, missing stays set and every later component is copied as
  // written, since nothing below a missing folder can be listed.
  bool missing = false;
  while (pos < path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(pos, end - pos);
    std::string name(component);
    // Empty components (from "//"), "." and ".." are copied without a lookup. Example: for
    // "docs/README.TXT" in a folder holding "readme.txt", lstat fails with ENOENT. The scan of
    // "docs/" then finds "readme.txt", and the result is "docs/readme.txt".
    if (!missing && !component.empty() && component != "." && component != "..") {
      const std::string candidate = out + name;
      struct stat st;
      if (::lstat(candidate.c_str(), &st) != 0) {
        // Only ENOENT starts the search; any other lstat error, such as EACCES or ENOTDIR, marks
        // the rest as missing. lstat is used so that a dangling link still counts as present.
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
    // A separator is added only where one followed in the input, so a trailing slash is kept and
    // none is invented.
    if (end < path.size()) out += '/';
    pos = end + 1;
  }
  return out;
}

bool PathExists(std::string_view path) {
  if (path.empty() || HasNul(path)) return false;
  struct stat st;
  // stat follows links, so a link whose target is gone reports false here, in IsDirectory and in
  // IsRegularFile.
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
  // The same device and inode means the same file, even under different names or hard links. When
  // either side cannot be stat'd, the resolved texts are compared instead.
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
    // The first existing path on the way up decides: anything but a folder is in the way. ENOTDIR
    // means some component above is a file, as in "a.txt/sub/x" where a.txt is a file.
    if (::stat(p.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    if (errno == ENOTDIR) return true;
    const std::string parent = ParentFolder(p);
    // Reaching a root or an empty parent with nothing found means no file stands in the way.
    if (parent.empty() || parent == p) return false;
    p = parent;
  }
}

std::uint64_t FileIdentity(std::string_view path) {
  if (HasNul(path)) return 0;
  struct stat st = {};
  // Only the inode number is returned, without the device; the result is 0 when stat fails.
  return ::stat(ResolvePath(path).c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_ino) : 0;
}

bool MayReadAndWrite(std::string_view path) {
  // access checks against the process's real user and group IDs, not the effective ones.
  return !HasNul(path) && ::access(ResolvePath(path).c_str(), R_OK | W_OK) == 0;
}

bool IsDirectoryNotLink(std::string_view path) {
  if (HasNul(path)) return false;
  struct stat st = {};
  // lstat is used, so a link to a folder does not count as a folder here. DiscardTree relies on
  // this to recurse only into real folders.
  return ::lstat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Paths have no short form here, so they pass through unchanged.
std::string ShortPath(std::string_view path) { return std::string(path); }

Status GetFileInfo(std::string_view path, FileInfo* info) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  struct stat st;
  if (::stat(r.c_str(), &st) != 0) return ErrorFor(errno, r);
  if (info) {
    struct stat link_st;
    info->is_directory = S_ISDIR(st.st_mode);
    info->is_regular = S_ISREG(st.st_mode);
    // The type comes from stat, which follows a link, while is_link needs its own lstat of the
    // link itself.
    info->is_link = ::lstat(r.c_str(), &link_st) == 0 && S_ISLNK(link_st.st_mode);
    // read_only reflects only the owner's write bit; the group and other bits do not enter into
    // it.
    info->read_only = !(st.st_mode & S_IWUSR);
    info->permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
    // Folders report a size of 0, whatever st_size holds.
    info->size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    info->modified_utc = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    info->modified_nanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  }
  return Status::Ok();
}

}  // namespace platform
