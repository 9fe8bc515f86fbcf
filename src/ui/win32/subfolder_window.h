// The subfolder warning: a warning icon, the prompts, both installations
// with their folders and database sizes, and the three buttons with their
// tips. Closing it is "Continuar".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tabwarden/subfolder_warning_view.h"
#include "ui/win32/window.h"

namespace ui::win32 {

class SubfolderWindow final : public Window {
 public:
  explicit SubfolderWindow(const tabwarden::SubfolderWarning& warning);
  ~SubfolderWindow() override;

  // The button chosen, once one was.
  std::optional<tabwarden::SubfolderChoice> choice() const { return choice_; }

 protected:
  void Build() override;
  void Layout() override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  struct Installation {
    std::wstring title;
    std::wstring folder;
    std::wstring size;
    HWND group = nullptr;
    HWND folder_prompt = nullptr;
    HWND folder_text = nullptr;
    HWND size_prompt = nullptr;
    HWND size_text = nullptr;
  };
  // Lays everything out from y = margin; returns the height used (pixels).
  int Arrange(bool place);
  int ArrangeInstallation(Installation& installation, int left, int top, int width, bool place);

  std::optional<tabwarden::SubfolderChoice> choice_;
  HWND icon_ = nullptr;
  std::vector<HWND> prompts_;
  Installation current_;
  Installation parent_;
  HWND buttons_[3] = {};
  HWND tips_ = nullptr;
};

class Win32SubfolderWarningView final : public tabwarden::SubfolderWarningView {
 public:
  tabwarden::SubfolderChoice Show(const tabwarden::SubfolderWarning& warning) override;
};

}  // namespace ui::win32
