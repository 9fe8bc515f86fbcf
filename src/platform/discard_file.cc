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
  std::vector<DirEntry> entries;
  // A folder that cannot be listed is reported by its own removal below.
  (void)ListDirectory(folder, "*", ListWhat::kFilesAndFolders, &entries);
  for (const DirEntry& entry : entries) {
    const std::string inside = JoinPath(folder, entry.name);
    if (IsDirectoryNotLink(inside)) {
      (void)DiscardTree(inside, fs);  // its leftovers keep this folder from going
    } else {
      DiscardFile(inside, fs);
    }
  }
  return RemoveDirectory(folder);
}

bool ResolvesInside(std::string_view root, std::string_view path) {
  std::error_code error;
  const std::filesystem::path real_root =
      std::filesystem::canonical(std::filesystem::path(std::string(root)), error);
  if (error) return false;
  const std::filesystem::path real =
      std::filesystem::canonical(std::filesystem::path(std::string(path)), error);
  if (error) return false;
  const auto [end_of_root, at] =
      std::mismatch(real_root.begin(), real_root.end(), real.begin(), real.end());
  return end_of_root == real_root.end() && at != real.end();
}

}  // namespace platform
