/*
 * Splits path text at its last separator, with no access to the file system.
 */
#include "platform/path.h"

#include "text/case.h"

namespace platform {

std::size_t LastSeparator(std::string_view path) { return path.find_last_of("\\/"); }

std::string FileName(std::string_view path) {
  const std::size_t pos = LastSeparator(path);
  // "a/b.txt" gives "b.txt"; with no separator the whole text is returned.
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string ParentFolder(std::string_view path) {
  const std::size_t pos = LastSeparator(path);
  if (pos == std::string_view::npos) return "";
  if (pos == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, pos));
}

std::string Extension(std::string_view path) {
  // The extension is taken from the file name alone, so "a.b/c" gives "" and "x.tar.gz" gives
  // "gz".
  const std::string name = FileName(path);
  const std::size_t pos = name.rfind('.');
  return pos == std::string::npos ? std::string() : text::Minusculas(name.substr(pos + 1));
}

std::string WithoutTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && IsSeparator(path.back())) path.remove_suffix(1);
  return std::string(path);
}

}  // namespace platform
