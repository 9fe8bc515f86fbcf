// Message boxes as Windows' task dialogs: the icon, the lines of the text,
// the standard buttons by their Portuguese names or the caller's own
// buttons with their "&" accelerators, the default button, and Esc or the
// close box only where Cancel or a single button answers them.
#pragma once

#include "ui/ui.h"
#include "ui/win32/windows_api.h"

namespace ui::win32 {

// Shows box over owner (may be null) and returns the button chosen.
int RunMessageBox(const MessageBox& box, HWND owner);

}  // namespace ui::win32
