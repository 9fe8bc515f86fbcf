// The wait window: the prompt, the processes being waited for in a
// read-only text box and the button "Parar de Aguardar".
#pragma once

#include <string>

#include "ui/win32/window.h"

namespace ui::win32 {

class WaitWindow final : public Window {
 public:
  // text: lines separated by CR LF.
  explicit WaitWindow(const std::string& text);
  ~WaitWindow() override;

  void SetText(const std::string& text);
  // The button was pressed or the window closed.
  bool stop_pressed() const { return stop_pressed_; }

 protected:
  void Build() override;
  void Layout() override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  std::wstring text_shown_;
  bool stop_pressed_ = false;
  HWND icon_ = nullptr;
  HWND prompt_ = nullptr;
  HWND text_ = nullptr;
  HWND stop_ = nullptr;
};

// Text for an edit control: lines joined by CR LF.
std::wstring EditText(const std::string& text);

}  // namespace ui::win32
