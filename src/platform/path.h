// Path helpers that only look at the text of a path. The family's paths are
// written with "\" or "/", and both count as separators here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// Position of the last separator; npos when there is none.
std::size_t LastSeparator(std::string_view path);
// The text after the last separator ("" for "a/b/").
std::string FileName(std::string_view path);
// The text before the last separator: "" for a bare name, the root itself
// for a name in the root ("/x" -> "/").
std::string ParentFolder(std::string_view path);
// The path without separators at its end; a root keeps its one ("/" and
// "\\" stay as they are).
std::string WithoutTrailingSeparators(std::string_view path);
// Lower-case text after the last "." of the file name ("" when it has none).
std::string Extension(std::string_view path);

}  // namespace platform
