#include "update_service/releases.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "platform/file_system.h"
#include "text/case.h"

namespace update_service {

namespace {

std::vector<std::string> Entries(const std::string& folder, platform::ListWhat what) {
  std::vector<platform::DirEntry> entries;
  std::vector<std::string> names;
  if (!platform::ListDirectory(folder, "*", what, &entries).ok()) return names;
  for (const platform::DirEntry& e : entries) names.push_back(e.name);
  return names;
}

// A folder name that is a number written plainly (no sign, no leading
// zero, at most 9 digits): Skyfetch writes the numbers of the paths it asks
// for that way, so "07" would never be fetched.
std::optional<int> Number(const std::string& name) {
  if (name.empty() || name.size() > 9 || (name.size() > 1 && name[0] == '0')) return std::nullopt;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Exactly the name: a mirror is a plain static server, which Skyfetch asks
// for this name in this case.
bool HasFile(const std::string& folder, const std::string& name) {
  const std::vector<std::string> files = Entries(folder, platform::ListWhat::kFilesOnly);
  return std::find(files.begin(), files.end(), name) != files.end();
}

}  // namespace

std::string ComponentListName(std::string_view label) {
  return "i" + text::Minusculas(label) + ".xml";
}

std::vector<LatestVersion> LatestVersions(const std::string& releases_folder) {
  using platform::JoinPath;
  using platform::ListWhat;
  std::vector<LatestVersion> latest;
  for (const std::string& label : Entries(releases_folder, ListWhat::kFoldersOnly)) {
    const std::string list_name = ComponentListName(label);
    std::optional<LatestVersion> best;
    auto key = [](const LatestVersion& v) { return std::tie(v.versao, v.release, v.compilacao); };
    const std::string label_folder = JoinPath(releases_folder, label);
    for (const std::string& v : Entries(label_folder, ListWhat::kFoldersOnly)) {
      const std::optional<int> versao = Number(v);
      if (!versao) continue;
      const std::string v_folder = JoinPath(label_folder, v);
      for (const std::string& r : Entries(v_folder, ListWhat::kFoldersOnly)) {
        const std::optional<int> release = Number(r);
        if (!release) continue;
        const std::string r_folder = JoinPath(v_folder, r);
        for (const std::string& b : Entries(r_folder, ListWhat::kFoldersOnly)) {
          const std::optional<int> build = Number(b);
          if (!build) continue;
          const LatestVersion candidate{label, *versao, *release, *build};
          if (best && key(candidate) <= key(*best)) continue;
          if (!HasFile(JoinPath(r_folder, b), list_name)) continue;
          best = candidate;
        }
      }
    }
    if (best) latest.push_back(*best);
  }
  std::sort(latest.begin(), latest.end(),
            [](const LatestVersion& a, const LatestVersion& b) { return a.label < b.label; });
  return latest;
}

}  // namespace update_service
