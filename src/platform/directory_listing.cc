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

namespace {

// The bytes one "?" takes at name[n]: a whole character, or a byte that is
// not part of one (a name written in another encoding).
size_t CharacterBytes(std::string_view name, size_t n) {
  const size_t length = text::Utf8CharacterLength(name, n);
  return length == 0 ? 1 : length;
}

// Matches with backtracking to the last "*": on a mismatch, the star takes one more character and
// the rest of the mask is tried again. For "ab.tps" against "*.tps", the star takes "a" and then
// "ab" before ".tps" matches.
bool Glob(std::string_view name, std::string_view mask) {
  size_t n = 0, m = 0;
  size_t star_m = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == '*') {
      star_m = m++;
      star_n = n;
    } else if (m < mask.size() && mask[m] == '?') {
      n += CharacterBytes(name, n);
      ++m;
    } else if (m < mask.size() && mask[m] == name[n]) {
      ++n;
      ++m;
    } else if (star_m != std::string_view::npos) {
      m = star_m + 1;
      // The star grows by a whole character, so a later "?" or letter starts on a character
      // boundary.
      star_n += CharacterBytes(name, star_n);
      n = star_n;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // Once trailing stars are skipped, the name matches only if the whole mask was used; "abc"
  // matches "abc*".
  return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  // An empty mask, "*" and "*.*" match every name, including names with no dot.
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  // Both sides are lower-cased, so matching ignores letter case.
  const std::string n = text::Minusculas(name);
  const std::string m = text::Minusculas(mask);
  if (Glob(n, m)) return true;
  // As on Windows, "name.*" also matches "name" without an extension.
  if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0 &&
      n.find('.') == std::string::npos) {
    // For example, "leia" against "leia.*" fails as a whole, then matches "leia".
    return Glob(n, std::string_view(m).substr(0, m.size() - 2));
  }
  return false;
}

Status ListDirectory(std::string_view folder, std::string_view mask, ListWhat what,
                     std::vector<DirEntry>* entries) {
  // The list is cleared first, so a failing call leaves it empty; entries may be null, and then
  // only the status is returned.
  if (entries) entries->clear();
  if (HasNul(folder)) return InvalidName();
  const std::string r = ResolvePath(folder);
  // An empty resolved path lists the current folder.
  DIR* dir = ::opendir(r.empty() ? "." : r.c_str());
  if (!dir) {
    const int err = errno;
    if (err == ENOTDIR) return Status(kDirectoryInvalid, strerror(ENOTDIR));
    if (err == ENOENT) return Status(kPathNotFound, strerror(ENOENT));
    return ErrorFor(err, r);
  }
  std::vector<DirEntry> found;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (!MatchesMask(name, mask)) continue;
    bool is_dir = e->d_type == DT_DIR;
    // Some file systems report no type, and a link needs its target's type. fstatat follows the
    // link, so a link to a folder is listed as a folder, and an entry that cannot be examined is
    // listed as a file.
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      is_dir = ::fstatat(::dirfd(dir), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (what == ListWhat::kFilesOnly && is_dir) continue;
    if (what == ListWhat::kFoldersOnly && !is_dir) continue;
    found.push_back(DirEntry{std::string(name), is_dir});
  }
  ::closedir(dir);
  // Sorted without regard to letter case, as the Windows listings read.
  std::vector<std::pair<std::string, DirEntry>> keyed;
  keyed.reserve(found.size());
  for (DirEntry& e : found) keyed.emplace_back(text::Minusculas(e.name), std::move(e));
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // When two names lower-case to the same key, the tie falls back to their exact bytes, so "Abc"
    // and "abc" keep a fixed order.
    return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
  });
  found.clear();
  for (auto& k : keyed) found.push_back(std::move(k.second));
  if (entries) *entries = std::move(found);
  return Status::Ok();
}

std::string CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return std::string(buffer.c_str());
    if (errno != ERANGE) return "";
    // The buffer starts at PATH_MAX and doubles while getcwd reports it too small; any other error
    // gives "".
    buffer.resize(buffer.size() * 2);
  }
}

Status SetCurrentDirectory(std::string_view path) {
  if (HasNul(path)) return InvalidName();
  const std::string r = ResolvePath(path);
  if (::chdir(r.c_str()) == 0) return Status::Ok();
  const int err = errno;
  // ENOTDIR for a path that exists means that path is not a folder, which is reported as an
  // invalid folder; otherwise the plain error is returned.
  if (err == ENOTDIR) {
    struct stat st;
    if (::stat(r.c_str(), &st) == 0) return Status(kDirectoryInvalid, strerror(ENOTDIR));
  }
  return ErrorFor(err, r);
}

}  // namespace platform
