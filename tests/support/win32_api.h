// Windows' API for the tests that call it beside the platform layer: the
// platform's own way of including windows.h, without the macros that would
// rename its functions (CopyFile -> CopyFileA, ...), and its UTF-16 helpers.
#pragma once

#include "platform/win32_detail.h"
