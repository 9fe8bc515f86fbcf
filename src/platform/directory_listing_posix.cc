// Folder listings by Windows-style masks, and the current folder.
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
#include "text/utf8.h"

namespace platform {

using namespace detail;


namespace detail {

// Appends the matching entries of the resolved folder r to found in the order readdir gives them,
// without clearing or sorting; "." and ".." are skipped, and found must not be null.
Status ReadFolder(const std::string& r, std::string_view mask, ListWhat what,
                  std::vector<DirEntry>* found) {
  // An empty r reads the current folder.
  DIR* dir = ::opendir(r.empty() ? "." : r.c_str());
  if (!dir) {
    const int err = errno;
    if (err == ENOTDIR) return Status(kDirectoryInvalid, strerror(ENOTDIR));
    if (err == ENOENT) return Status(kPathNotFound, strerror(ENOENT));
    return ErrorFor(err, r);
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesMask(name, mask)) continue;
    bool is_dir = e->d_type == DT_DIR;
    // Entries of unknown type and links are examined through fstatat, which follows links: a link
    // to a folder counts as a folder, and an entry that cannot be examined counts as a file.
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      is_dir = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (what == ListWhat::kFilesOnly && is_dir) continue;
    if (what == ListWhat::kFoldersOnly && !is_dir) continue;
    found->push_back(DirEntry{std::string(name), is_dir});
  }
  ::closedir(dir);
  return Status::Ok();
}

}  // namespace detail

std::string CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    // Doubles the buffer from PATH_MAX while getcwd reports ERANGE; any other error gives "".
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
  // A path that exists but is not a folder gives kDirectoryInvalid; any other ENOTDIR case goes to
  // ErrorFor.
  if (err == ENOTDIR) {
    struct stat st;
    if (::stat(r.c_str(), &st) == 0) return Status(kDirectoryInvalid, strerror(ENOTDIR));
  }
  return ErrorFor(err, r);
}

}  // namespace platform
