// The fatal-error window: a warning icon, the message in a read-only text
// box and the button "Fechar a Aplicação", at the size of its design.
#pragma once

#include <string>

#include "ui/win32/window.h"

namespace ui::win32 {

class FatalErrorWindow final : public Window {
 public:
  // message: lines separated by "|".
  explicit FatalErrorWindow(const std::string& message);
  ~FatalErrorWindow() override;

  bool closed() const { return closed_; }
  // Closes it as its button does.
  void Close();

 protected:
  void Build() override;
  void Layout() override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  std::wstring message_;
  bool closed_ = false;
  HWND icon_ = nullptr;
  HWND text_ = nullptr;
  HWND close_ = nullptr;
};

}  // namespace ui::win32
