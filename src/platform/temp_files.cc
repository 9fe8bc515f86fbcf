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

Status CreateWorkFile(FileSystem& fs, const std::string& folder, std::string_view name,
                      mode_t mode, std::string* path, UniqueFd* fd) {
  return CreateUniqueFile(fs, folder.empty() ? "." : folder, WorkFilePrefix(std::string(name)),
                          ".tmp", mode, path, fd);
}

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

namespace {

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
