// Publishes a built release of one system: turns a folder of files into a
// version folder of the update service's releases folder, laid out as the
// download servers serve it and Skyfetch fetches it:
//   releases/label/versao/release/compilacao/
//     the component list file ("i" + label + ".xml")
//     one zip per file, under its folders: "help/manual.chm" -> "help/manual.chm.zip"
#pragma once

#include <optional>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"
#include "platform/minisign.h"
#include "publisher/component_list.h"

namespace publisher {

struct PublishRequest {
  std::string source_folder;    // the files as they are installed
  std::string releases_folder;  // the service's releases folder (must exist)
  std::string label;            // "merivault"
  std::string version;          // "2.5.15"
  std::string list_name;        // empty: "i" + label + ".xml"
  // Signs the list (list name + ".minisig", trusted comment
  // "skyfetch <label> <v>.<r>.<c>") when given.
  std::optional<platform::minisign::SecretKey> signing_key;
};

// One component as published.
struct PublishedComponent {
  std::string source_path;   // relative to the source folder, "/" between names
  std::string archive_path;  // its zip, relative to the version folder
  ComponentEntry entry;      // its "<file>" block
};

struct PublishedRelease {
  std::string folder;     // the version folder
  std::string list_file;  // its component list file
  std::vector<PublishedComponent> components;  // in list order
};

// Called after each component's archive is written (into the work folder,
// not yet visible).
using ComponentCallback = std::function<void(const PublishedComponent&)>;

// Everything is checked before anything is written: the label, the version,
// the list name, every name in the source (see names.h; names that fall on
// one place without regard to letter case, on the server or in Skyfetch's
// download folder, are refused), and that the version is not published yet.
// The version is then built in a work folder beside its final place and
// renamed into place whole, so the service never serves half of it; a
// failure removes the work folder. Errors: kInvalidParameter (request,
// names, empty source), kPathNotFound (folders), kAlreadyExists (already
// published), kFileTooLarge, kInvalidData (a file changed meanwhile), and the
// file system's and libzip's errors; each with a text for people.
platform::StatusOr<PublishedRelease> Publish(const PublishRequest& request, platform::FileSystem& fs,
                                             const ComponentCallback& on_component = {});

// The list name a request gives ("i" + label + ".xml" unless named), and
// whether the service counts a version under that name.
std::string ListName(const PublishRequest& request);
bool ServiceCountsList(const PublishRequest& request);

}  // namespace publisher
