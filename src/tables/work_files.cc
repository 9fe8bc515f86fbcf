/*
 * Names work files per process and removes them. WorkFileName appends this process's id to the
 * output and suffix. RemoveWorkFile deletes one such file and its journal. RemoveLeftoverWorkFiles
 * groups the output folder's matching names by the id after the prefix. It then discards a group
 * only when that id is not this process, names no running process, and none of its non-journal
 * files holds the open-mode lock.
 */
#include "tables/work_files.h"


#include <cerrno>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/open_mode_lock.h"
#include "text/case.h"

namespace tables {
namespace {

// True when some process holds the file open as a table (its open-mode lock).
bool InUse(const std::string& path) {
  platform::OpenModeLock lock;
  // Only EAGAIN from the exclusive attempt counts as in use; success or any other failure counts
  // as free.
  return lock.Acquire(path, platform::LockMode::kExclusive, true) == EAGAIN;
}

}  // namespace

std::string WorkFileName(const std::string& output, std::string_view suffix) {
  return output + std::string(suffix) + std::to_string(platform::CurrentProcessId());
}

void RemoveWorkFile(const std::string& path, platform::FileSystem& fs) {
  for (const std::string& file : {path, path + "-journal"}) {
    if (!platform::IsRegularFile(file)) continue;
    platform::DiscardFile(file, fs);
  }
}

void RemoveLeftoverWorkFiles(const std::string& output, std::string_view suffix,
                             platform::FileSystem& fs) {
  const std::string resolved = platform::ResolvePath(output);
  const std::string folder = platform::ParentFolder(resolved);
  const std::string prefix = platform::FileName(resolved) + std::string(suffix);
  std::vector<platform::DirEntry> entries;
  // Other computers may have written the output's name in another case.
  if (!platform::ListDirectory(folder, prefix + "*", platform::ListWhat::kFilesOnly, &entries)
           .ok()) {
    return;
  }
  std::map<std::int64_t, std::vector<std::string>> by_process;
  for (const platform::DirEntry& entry : entries) {
    // The prefix is compared ignoring case, and listed names that do not begin with it are
    // skipped.
    if (!text::EqualsIgnoreCase(entry.name.substr(0, prefix.size()), prefix)) continue;
    std::size_t end = prefix.size();
    std::int64_t pid = 0;
    // At most 10 digits are read, so the id cannot overflow. In "out.tpsfix1234-journal" the id is
    // 1234, and the journal joins that process's group.
    while (end < entry.name.size() && end - prefix.size() < 10 && entry.name[end] >= '0' &&
           entry.name[end] <= '9') {
      pid = pid * 10 + (entry.name[end] - '0');
      ++end;
    }
    // Without a process id it is not one of our names.
    if (end == prefix.size() || pid > INT_MAX) continue;
    by_process[pid].push_back(platform::JoinPath(folder, entry.name));
  }
  for (const auto& [pid, files] : by_process) {
    if (pid == platform::CurrentProcessId() || platform::ProcessAlive(static_cast<int>(pid))) continue;
    bool in_use = false;
    for (const std::string& file : files) {
      // Only the table files are probed, since journals do not carry the open-mode lock.
      if (!file.ends_with("-journal") && InUse(file)) in_use = true;
    }
    if (in_use) continue;
    for (const std::string& file : files) {
      platform::DiscardFile(file, fs);
    }
  }
}

}  // namespace tables
