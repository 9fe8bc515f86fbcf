// A fresh folder under the system's temporary folder, removed with everything
// in it when the test ends.
#pragma once

#ifdef _WIN32
#include <random>
#include <vector>
#else
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#endif

#include <string>

#include "platform/file_system.h"

namespace platform::testing {

class TempFolder {
 public:
#ifdef _WIN32
  TempFolder() {
    std::random_device random;
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const std::string candidate = JoinPath(TempDirectory(), "test-" + std::to_string(random()));
      if (MakeDirectory(candidate).ok()) path_ = candidate;
    }
  }
  ~TempFolder() {
    if (!path_.empty()) RemoveTree(path_);
  }
#else
  TempFolder() {
    std::string pattern = JoinPath(TempDirectory(), "test-XXXXXX");
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    if (path_.empty()) return;
    // Read-only files and folders must not stop the clean-up.
    ::nftw(path_.c_str(), [](const char* p, const struct stat* st, int, struct FTW*) {
      // chmod follows a symbolic link: the file it names may lie outside.
      if (S_ISLNK(st->st_mode)) return 0;
      if (S_ISDIR(st->st_mode)) ::chmod(p, 0700); else ::chmod(p, 0600);
      return 0;
    }, 16, FTW_PHYS);
    ::nftw(path_.c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
      return ::remove(p);
    }, 16, FTW_DEPTH | FTW_PHYS);
  }
#endif
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of name inside the folder.
  std::string operator/(const std::string& name) const { return JoinPath(path_, name); }

 private:
#ifdef _WIN32
  // Removes folder and everything in it, read-only files included.
  static void RemoveTree(const std::string& folder) {
    std::vector<DirEntry> entries;
    (void)ListDirectory(folder, "*", ListWhat::kFilesAndFolders, &entries);
    for (const DirEntry& e : entries) {
      const std::string path = JoinPath(folder, e.name);
      if (e.is_directory) {
        RemoveTree(path);
      } else {
        (void)ClearReadOnly(path);
        (void)RemoveFile(path, DefaultFileSystem());
      }
    }
    (void)RemoveDirectory(folder);
  }
#endif
  std::string path_;
};

}  // namespace platform::testing
