// The component list file of a published version, as Skyfetch reads it:
// "appversion", then inside "<autoupdate>" one "<file>" block per component.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace publisher {

// One "<file>" block.
struct ComponentEntry {
  std::string name;        // file name
  std::string destdir;     // "{app}" or "{app}\folder\sub": where it is installed
  std::string version;     // version text (Skyfetch keeps it, does not compare it)
  std::int32_t date = 0;   // UTC modification date, day number
  std::int32_t time = 0;   // UTC modification time, time value of whole seconds
  std::uint64_t size = 0;  // bytes
  std::string sha256;      // lower-case hex SHA-256 of the file itself
};

// destdir of a file in folder of the source ("" for the root; "/" between
// folder names): "{app}", or "{app}" + "\" + the folders joined by "\".
std::string DestDir(std::string_view folder);

// Where Skyfetch fetches an entry's archive, relative to the release folder:
// destdir with "{app}" dropped and "\" turned into "/", then "/" + the
// lower-case name + ".zip" ("help/manual.chm.zip"; no leading "/").
std::string ArchivePath(const ComponentEntry& entry);

// The whole file: an XML declaration, then "<autoupdate>" holding
// "<appversion>" and the "<file>" blocks in order; one element a line, lines
// ended by CR LF. Names are written as they are: the reader decodes no
// entities, and publishable names need none.
std::string ComponentListXml(std::string_view appversion, const std::vector<ComponentEntry>& files);

}  // namespace publisher
