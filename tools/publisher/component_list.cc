/*
 * Builds the text of a component list and the two paths derived from each entry. DestDir turns a
 * source-relative folder into the installer-style destdir, and ArchivePath turns that destdir back
 * into a relative archive location. ComponentListXml writes the entries in the order given, using
 * Line for each element.
 */
#include "publisher/component_list.h"

#include "text/case.h"

namespace publisher {

namespace {

constexpr std::string_view kApp = "{app}";

// Tag and value are written verbatim, with no entity escaping.
void Line(std::string* out, std::string_view indent, std::string_view tag, std::string_view value) {
  *out += std::string(indent) + "<" + std::string(tag) + ">" + std::string(value) + "</" +
          std::string(tag) + ">\r\n";
}

}  // namespace

std::string DestDir(std::string_view folder) {
  std::string destdir(kApp);
  if (folder.empty()) return destdir;
  destdir += '\\';
  // "help/img" becomes "{app}\help\img".
  for (char c : folder) destdir += c == '/' ? '\\' : c;
  return destdir;
}

std::string ArchivePath(const ComponentEntry& entry) {
  std::string folder = entry.destdir;
  const std::size_t app = folder.find(kApp);
  // Only the first "{app}" is removed. destdir "{app}\help" with name "Manual.CHM" gives "\help",
  // then "/help/manual.chm.zip", then "help/manual.chm.zip"; a plain "{app}" gives "x.zip".
  if (app != std::string::npos) folder.erase(app, kApp.size());
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  std::string path = folder + "/" + text::Minusculas(entry.name) + ".zip";
  while (!path.empty() && path[0] == '/') path.erase(0, 1);
  return path;
}

std::string ComponentListXml(std::string_view appversion, const std::vector<ComponentEntry>& files) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<autoupdate>\r\n";
  Line(&xml, "  ", "appversion", appversion);
  for (const ComponentEntry& f : files) {
    xml += "  <file>\r\n";
    Line(&xml, "    ", "name", f.name);
    Line(&xml, "    ", "destdir", f.destdir);
    Line(&xml, "    ", "version", f.version);
    // Day and time go out as decimal integers.
    Line(&xml, "    ", "date", std::to_string(f.date));
    Line(&xml, "    ", "time", std::to_string(f.time));
    Line(&xml, "    ", "size", std::to_string(f.size));
    Line(&xml, "    ", "sha256", f.sha256);
    xml += "  </file>\r\n";
  }
  xml += "</autoupdate>\r\n";
  return xml;
}

}  // namespace publisher
