// INI-format files with the semantics of the Windows profile calls that the
// family's other programs use on the same files: sections and keys match
// without letter case, the first match wins, a write replaces the value in
// place or appends the key at the end of its section (or a new section at the
// end of the file). Every write replaces the file whole (temporary file and
// rename), so a reader never sees half a file, and writers of one file are
// serialised with a file lock, so two processes writing different keys one
// after the other both keep their value. Lines are written with CR LF; files
// with LF only, without a final line break, or in Windows-1252 are read too.
// Settings files are small: only regular files are opened (a FIFO or a device
// would block or never end), and a file over kMaxIniFileBytes or with a line
// over kMaxIniLineBytes is refused rather than read into memory whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/status.h"

namespace platform {

inline constexpr std::size_t kMaxIniFileBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxIniLineBytes = 64 * 1024;

// Whether path can be read as a settings file: missing (it reads as empty)
// or a regular file within the bounds. kAccessDenied for anything but a
// regular file, kFileTooLarge for a file too big, kInvalidData for a line
// too long; the text names the bound.
Status IniCheck(std::string_view path);

// Value of [section] key, with surrounding blanks removed; def when the file,
// section or key is missing, or the file fails IniCheck.
std::string IniRead(std::string_view path, std::string_view section, std::string_view key,
                    std::string_view def = "");
// Sets [section] key = value, creating the file or section when missing.
// Line breaks in value become blanks (they would start new keys); a section
// with "]" or a key with "=", a leading ";" or "[" or a line break is refused
// with kInvalidParameter. A read-only file is kAccessDenied. Lines not
// changed are written back byte for byte, whatever their encoding. A file
// that fails IniCheck is left as it is and its error returned.
Status IniWrite(std::string_view path, std::string_view section, std::string_view key,
                std::string_view value, FileSystem& fs);
// One key of IniWriteKeys.
struct IniKeyValue {
  std::string section;  // matched without letter case, as by IniWrite
  std::string key;
  std::string value;
};
// Sets several keys, of one or more sections, in one replacement of the file
// (one read, one write, under the same lock as IniWrite): a reader sees all
// of them or none. The result is the file that IniWrite of each key in turn
// would give. A bad name anywhere refuses the whole write with
// kInvalidParameter; any failure leaves the file as it was.
Status IniWriteKeys(std::string_view path, const std::vector<IniKeyValue>& keys,
                    FileSystem& fs);
// Removes [section] key; removing what is not there succeeds.
Status IniDeleteKey(std::string_view path, std::string_view section, std::string_view key,
                    FileSystem& fs);
// Removes [section] with all its keys, every occurrence of it; removing
// what is not there succeeds.
Status IniDeleteSection(std::string_view path, std::string_view section, FileSystem& fs);
// Key names of a section in file order (first occurrence of each).
std::vector<std::string> IniKeys(std::string_view path, std::string_view section);
// Section names in file order (first occurrence of each).
std::vector<std::string> IniSections(std::string_view path);

// Text of a file that may be UTF-8 or Windows-1252, as UTF-8.
std::string TextAsUtf8(std::string_view bytes);

}  // namespace platform
