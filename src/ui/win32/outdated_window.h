// The out-of-date window: a warning icon, the prompts one paragraph each,
// and the buttons "Sim" and "Não". It stays open while its owner yields;
// closing it answers "Não".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "installation/outdated_view.h"
#include "ui/win32/window.h"

namespace ui::win32 {

class OutdatedWindow final : public Window {
 public:
  OutdatedWindow(const std::string& title, const std::vector<std::string>& prompts);
  ~OutdatedWindow() override;

  installation::OutdatedAnswer answer() const { return answer_; }

 protected:
  void Build() override;
  void Layout() override;
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  // Height of the client area the prompts need, in units.
  int ClientHeightUnits() const;

  std::vector<std::wstring> texts_;
  installation::OutdatedAnswer answer_ = installation::OutdatedAnswer::kNone;
  HWND icon_ = nullptr;
  std::vector<HWND> prompts_;
  HWND yes_ = nullptr;
  HWND no_ = nullptr;
};

class Win32OutdatedView final : public installation::OutdatedView {
 public:
  Win32OutdatedView();
  ~Win32OutdatedView() override;

  void Open(const std::string& title, const std::vector<std::string>& prompts) override;
  installation::OutdatedAnswer Answer() override;
  void Close() override;

  OutdatedWindow* window() { return window_.get(); }

 private:
  std::unique_ptr<ThreadModal> modal_;  // declared first: re-enables after the window goes
  std::unique_ptr<OutdatedWindow> window_;
};

}  // namespace ui::win32
