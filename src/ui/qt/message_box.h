// The message box of the Qt backend.
#pragma once

#include "ui/ui.h"

class QWidget;

namespace ui::qt {

// Shows box modally over parent (may be null) and returns the value of the
// button chosen: a Button value, or 1..n for custom buttons.
int RunMessageBox(const MessageBox& box, QWidget* parent);

}  // namespace ui::qt
