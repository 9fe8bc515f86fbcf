// The temporary folder and the work files of processes that died, on Windows.
#include <cstdlib>
#include <ctime>

#include "platform/file_system.h"
#include "platform/file_system_detail.h"
#include "platform/path.h"
#include "platform/win32_detail.h"

namespace platform {

using namespace detail;

std::string TempDirectory() {
  // GetTempPathW reads TMP, then TEMP, then USERPROFILE, as every Windows
  // program finds its temporary folder.
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) return WithoutTrailingSeparators("C:\\Windows\\Temp");
  return WithoutTrailingSeparators(Utf8(std::wstring_view(buffer, length)));
}

Status MakeTempFile(std::string_view folder, std::string_view prefix, std::string_view suffix,
                    std::string* path) {
  if (HasNul(folder) || HasNul(prefix) || HasNul(suffix)) return InvalidName();
  if (prefix.find_first_of("/\\") != std::string_view::npos ||
      suffix.find_first_of("/\\") != std::string_view::npos) {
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

bool ProcessRunning(int pid) {
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;  // there, but not ours
  DWORD code = 0;
  const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  ::CloseHandle(process);
  return running;
}

void RemoveWorkFilesOfDeadProcesses(std::string_view folder, std::int64_t min_age_seconds) {
  if (folder.empty() || HasNul(folder)) return;
  const std::string r = ResolvePath(folder);
  std::vector<DirEntry> entries;
  if (!ListDirectory(r, "*", ListWhat::kFilesOnly, &entries).ok()) return;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const int own = static_cast<int>(::GetCurrentProcessId());
  for (const DirEntry& e : entries) {
    const int pid = WorkFileProcess(e.name);
    if (pid <= 0 || pid == own) continue;
    const std::string path = JoinPath(r, e.name);
    FileInfo info;
    if (!GetFileInfo(path, &info).ok() || !info.is_regular) continue;
    if (now - info.modified_utc < min_age_seconds) continue;
    // Checked last: the process table is the dearest to ask.
    if (ProcessRunning(pid)) continue;
    (void)::DeleteFileW(LongPath(path).c_str());  // a sweep: see the header
  }
}

}  // namespace

void RemoveStaleWorkFiles(std::string_view folder) {
  RemoveWorkFilesOfDeadProcesses(folder, kStaleWorkFileSeconds);
}

void RemoveDeadWorkFiles(std::string_view folder) { RemoveWorkFilesOfDeadProcesses(folder, 0); }

}  // namespace platform
