// Unique temporary files, and the sweep of the work files that killed
// processes left: the same on every system, over the listing, file
// information and process calls of this folder.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "platform/process.h"

namespace platform {

using namespace detail;

Status MakeTempFile(std::string_view folder, std::string_view prefix, std::string_view suffix,
                    std::string* path) {
  if (HasNul(folder) || HasNul(prefix) || HasNul(suffix)) return InvalidName();
  if (prefix.find_first_of(kNameSeparators) != std::string_view::npos ||
      suffix.find_first_of(kNameSeparators) != std::string_view::npos) {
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
  std::vector<DirEntry> entries;
  if (!ListDirectory(r, "*", ListWhat::kFilesOnly, &entries).ok()) return;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const int own = CurrentProcessId();
  FileSystem& fs = DefaultFileSystem();
  for (const DirEntry& e : entries) {
    const int pid = WorkFileProcess(e.name);
    if (pid <= 0 || pid == own) continue;
    const std::string path = JoinPath(r, e.name);
    FileInfo info;
    if (!GetFileInfo(path, &info).ok() || !info.is_regular || info.is_link) continue;
    if (now - info.modified_utc < min_age_seconds) continue;
    // Checked last: the process table is the dearest to ask.
    if (ProcessAlive(pid)) continue;
    (void)fs.Unlink(path);  // a sweep: see the header
  }
}

}  // namespace

void RemoveStaleWorkFiles(std::string_view folder) {
  RemoveWorkFilesOfDeadProcesses(folder, kStaleWorkFileSeconds);
}

void RemoveDeadWorkFiles(std::string_view folder) { RemoveWorkFilesOfDeadProcesses(folder, 0); }

}  // namespace platform
