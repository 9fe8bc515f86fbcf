/*
 * Shows a wait dialog with an information icon, a prompt, a read-only multiline box holding the
 * given text, and a stop button, and lets its owner poll whether the user asked to stop. The
 * constructor stores the converted text before CreateTopLevel, because Build creates the edit box
 * from it. SetText replaces the box's content only when the converted text changes. The stop
 * button, Enter, Esc and closing all just set stop_pressed_.
 */
#include "ui/win32/wait_window.h"

#include <algorithm>

#include "ui/ui.h"

namespace ui::win32 {

// Multiline edit controls break lines only at CR LF, so the lines from TextLines are rejoined with
// it; no lines gives an empty string.
std::wstring EditText(const std::string& text) {
  std::wstring joined;
  const std::vector<std::string> lines = TextLines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += L"\r\n";
    joined += Wide(lines[i]);
  }
  return joined;
}

WaitWindow::WaitWindow(const std::string& text) : text_shown_(EditText(text)) {
  const WindowInfo design = WaitWindowDesign();
  CreateTopLevel(kWaitTitle, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, design.width,
                 design.height);
}

WaitWindow::~WaitWindow() { Destroy(); }

void WaitWindow::SetText(const std::string& text) {
  std::wstring shown = EditText(text);
  // Setting identical text again would reset the edit box and its scroll position on every update.
  if (shown == text_shown_) return;
  text_shown_ = std::move(shown);
  SetWindowTextW(text_, text_shown_.c_str());
}

void WaitWindow::Build() {
  icon_ = AddIcon(IDI_INFORMATION, 32);
  prompt_ = AddLabel(Wide(kWaitPrompt), true);
  text_ = AddControl(WC_EDITW, text_shown_,
                     ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, 0,
                     WS_EX_CLIENTEDGE);
  // IDOK together with the default style makes Enter press this button.
  stop_ = AddButton(Wide(kWaitStopButton), IDOK, true);
}

void WaitWindow::Layout() {
  const SIZE client = ClientSize();
  const int margin = Scale(11);
  const int icon = Scale(32);
  const int left = margin + icon + margin;
  const int prompt_width = client.cx - left - margin;
  const int prompt_height = std::max(icon, WrappedHeight(Wide(kWaitPrompt), prompt_width));
  Place(icon_, margin, margin, icon, icon);
  Place(prompt_, left, margin, prompt_width, prompt_height);
  const int button_height = ButtonHeight();
  const int button_width = ButtonWidth(Wide(kWaitStopButton));
  const int text_top = margin + prompt_height + margin;
  // The box takes the width between the margins and whatever height is left after the prompt, a
  // margin above the button row, the button row itself, and the bottom margin.
  Place(text_, margin, text_top, client.cx - 2 * margin,
        client.cy - text_top - 2 * margin - button_height);
  Place(stop_, client.cx - margin - button_width, client.cy - margin - button_height, button_width,
        button_height);
}

LRESULT WaitWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) stop_pressed_ = true;
      return 0;
    case WM_CLOSE:
      // Returning 0 keeps the window alive; the owner reads stop_pressed and destroys the window.
      stop_pressed_ = true;
      return 0;
    default:
      return Default(message, wparam, lparam);
  }
}

}  // namespace ui::win32
