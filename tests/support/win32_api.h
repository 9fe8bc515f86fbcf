// Windows' API for the tests that call it beside the platform layer:
// windows.h without the macros that would rename the platform's own
// functions (CopyFile -> CopyFileA, GetDriveType -> GetDriveTypeA, ...).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#undef CopyFile
#undef GetDriveType
#undef RemoveDirectory
#undef SetCurrentDirectory
