// Windows' API for the native windows: windows.h with the common controls,
// without the macros that would rename names of ours (MessageBox).
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#undef MessageBox
#undef Yield
