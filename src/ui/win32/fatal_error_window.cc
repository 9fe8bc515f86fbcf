/*
 * Shows a fatal error in a topmost popup with a modal frame. The constructor joins the message's
 * lines into message_ and creates the window at the design's size. Build adds a warning icon, a
 * read-only multiline edit holding message_ and a default Close button, and Layout places them.
 * IDOK, IDCANCEL and WM_CLOSE all go to Close, which hides the window and sets closed_; the owner
 * learns of this through closed().
 */
#include "ui/win32/fatal_error_window.h"

#include "ui/ui.h"

namespace ui::win32 {

namespace {

// Edit controls break lines at CR LF only.
std::wstring JoinedLines(const std::vector<std::string>& lines) {
  std::wstring text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The separator goes only between lines, so {"a", "b"} gives L"a\r\nb" with no trailing break,
    // and an empty list gives an empty string.
    if (i > 0) text += L"\r\n";
    text += Wide(lines[i]);
  }
  return text;
}

}  // namespace

FatalErrorWindow::FatalErrorWindow(const std::string& message)
    : message_(JoinedLines(MessageLines(message))) {
  const WindowInfo design = FatalErrorWindowDesign();
  CreateTopLevel(kFatalErrorTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME | WS_EX_TOPMOST,
                 design.width, design.height);
}

FatalErrorWindow::~FatalErrorWindow() { Destroy(); }

void FatalErrorWindow::Close() {
  closed_ = true;
  Hide();
}

void FatalErrorWindow::Build() {
  icon_ = AddIcon(IDI_WARNING, 32);
  text_ = AddControl(WC_EDITW, message_,
                     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 0,
                     WS_EX_CLIENTEDGE);
  close_ = AddButton(Wide(kFatalErrorCloseButton), IDOK, true);
}

void FatalErrorWindow::Layout() {
  const SIZE client = ClientSize();
  const int margin = Scale(11);
  const int icon = Scale(32);
  const int button_height = ButtonHeight();
  const int button_width = ButtonWidth(Wide(kFatalErrorCloseButton));
  Place(icon_, margin, margin, icon, icon);
  const int left = margin + icon + margin;
  Place(text_, left, margin, client.cx - left - margin,
        client.cy - 3 * margin - button_height);
  Place(close_, client.cx - margin - button_width, client.cy - margin - button_height, button_width,
        button_height);
}

LRESULT FatalErrorWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) Close();
      return 0;
    case WM_CLOSE:
      Close();
      return 0;
    default:
      return Default(message, wparam, lparam);
  }
}

}  // namespace ui::win32
