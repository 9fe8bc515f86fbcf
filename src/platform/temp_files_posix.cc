// Temporary and work files: unique names, the process id a work file
// carries, and the sweep of what killed processes left.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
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

std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  return WithoutTrailingSeparators((env && *env) ? env : "/tmp");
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

namespace {

constexpr std::int64_t kStaleWorkFileSeconds = 60;

void RemoveWorkFilesOfDeadProcesses(std::string_view folder, std::int64_t min_age_seconds) {
  if (folder.empty() || HasNul(folder)) return;
  const std::string r = ResolvePath(folder);
  DIR* dir = ::opendir(r.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  while (const dirent* e = ::readdir(dir)) {
    const int pid = WorkFileProcess(e->d_name);
    if (pid <= 0 || pid == ::getpid()) continue;
    const std::string path = JoinPath(r, e->d_name);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - static_cast<std::int64_t>(st.st_mtime) < min_age_seconds) continue;
    // Checked last: the process table is the dearest to ask.
    if (::kill(pid, 0) == 0 || errno == EPERM) continue;
    stale.push_back(path);
  }
  ::closedir(dir);
  for (const std::string& path : stale) (void)::unlink(path.c_str());  // a sweep: see the header
}

}  // namespace

void RemoveStaleWorkFiles(std::string_view folder) {
  RemoveWorkFilesOfDeadProcesses(folder, kStaleWorkFileSeconds);
}

void RemoveDeadWorkFiles(std::string_view folder) { RemoveWorkFilesOfDeadProcesses(folder, 0); }

}  // namespace platform
