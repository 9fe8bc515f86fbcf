// The releases folder as download servers lay it out: label/version/release/
// build, each build folder holding the component list file ("i" + label +
// ".xml") and one zip per component under its destination folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace update_service {

// The greatest published version of one label.
struct LatestVersion {
  std::string label;   // the label folder's name
  int versao = 0;
  int release = 0;
  int compilacao = 0;
};

// Name of a label's component list file, as Skyfetch asks for it.
std::string ComponentListName(std::string_view label);

// For every label folder, its greatest version/release/build (compared as
// numbers) whose folder holds the component list file; labels without one
// are left out. Folders whose names are not numbers are ignored. Sorted by
// label. A missing folder gives nothing.
std::vector<LatestVersion> LatestVersions(const std::string& releases_folder);

}  // namespace update_service
