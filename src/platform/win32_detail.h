// Helpers shared by the Windows sources of this folder; not for use outside
// src/platform. Text is UTF-8 everywhere else: these are the only places
// where it becomes UTF-16 for a Windows call, and back.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// Names of the platform's own functions that windows.h makes macros of;
// the Windows calls are made by their "W" names.
#undef CopyFile
#undef GetDriveType
#undef RemoveDirectory
#undef SetCurrentDirectory

#include <string>
#include <string_view>

#include "platform/status.h"

namespace platform::detail {

// UTF-16 of UTF-8 text (bytes that are not UTF-8 become U+FFFD).
std::wstring Wide(std::string_view utf8);
// UTF-8 of UTF-16 text.
std::string Utf8(std::wstring_view wide);
// The form of path for the file calls: "/" turned into "\", made absolute
// and given the "\\?\" prefix ("\\?\UNC\" for a share), so that paths
// longer than MAX_PATH work. The empty path is the current folder.
std::wstring LongPath(std::string_view path);
// The system's own text for a Windows error code, without the line end.
std::string Win32ErrorText(DWORD error);
// Status of a Windows error code: the code itself (the numbering of status.h)
// and the system's text.
Status StatusOfWin32(DWORD error);
// The POSIX errno value nearest to a Windows error code, for the calls whose
// results are errno values (FileSystem).
int ErrnoOfWin32(DWORD error);

}  // namespace platform::detail
