#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"

namespace platform {

void DiscardFile(std::string_view path, FileSystem& fs) {
  // See the header: a failure here has nobody to be told to.
  (void)ClearReadOnly(path);
  (void)RemoveFile(path, fs);
}

Status DiscardTree(std::string_view folder, FileSystem& fs) {
  // A folder that cannot be listed is reported by its own removal below.
  for (const DirEntry& entry : ListedEntries(folder, "*", ListWhat::kFilesAndFolders)) {
    const std::string inside = JoinPath(folder, entry.name);
    if (IsDirectoryNotLink(inside)) {
      (void)DiscardTree(inside, fs);  // its leftovers keep this folder from going
    } else {
      DiscardFile(inside, fs);
    }
  }
  return RemoveDirectory(folder);
}

void DiscardFolder(std::string_view path) {
  // See the header: a folder that is not empty is somebody's.
  (void)RemoveDirectory(path);
}

std::vector<DirEntry> ListedEntries(std::string_view folder, std::string_view mask,
                                    ListWhat what) {
  std::vector<DirEntry> entries;
  if (!ListDirectory(folder, mask, what, &entries).ok()) entries.clear();
  return entries;
}

std::optional<std::string> ResolveInside(std::string_view root, std::string_view path) {
  std::error_code error;
  const std::filesystem::path real_root =
      std::filesystem::canonical(std::filesystem::path(std::string(root)), error);
  if (error) return std::nullopt;
  const std::filesystem::path real =
      std::filesystem::canonical(std::filesystem::path(std::string(path)), error);
  if (error) return std::nullopt;
  const auto [end_of_root, at] =
      std::mismatch(real_root.begin(), real_root.end(), real.begin(), real.end());
  if (end_of_root != real_root.end() || at == real.end()) return std::nullopt;
  return real.string();
}

bool ResolvesInside(std::string_view root, std::string_view path) {
  return ResolveInside(root, path).has_value();
}

}  // namespace platform
