// The Ui of displayed runs on Windows: native windows with Windows' own
// controls. Timers are measured on the clock and run from Yield, and from a
// message-only window's timer while a modal loop (a message box, the
// fatal-error window, a file dialog) has the thread; one Win32Ui per thread.
#pragma once

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "ui/timers.h"
#include "ui/ui.h"
#include "ui/win32/windows_api.h"

namespace ui::win32 {

class ThreadModal;
class WaitWindow;

class Win32Ui final : public Ui {
 public:
  // status receives the status lines (standard output in use).
  explicit Win32Ui(platform::Clock& clock, std::ostream& status = std::cout);
  Win32Ui(const Win32Ui&) = delete;
  Win32Ui& operator=(const Win32Ui&) = delete;
  ~Win32Ui() override;

  void Yield() override;
  int ShowMessage(const MessageBox& box) override;
  bool CanAsk() const override { return true; }
  // Closes by itself after timeout_seconds on the clock (never when <= 0).
  void ShowFatalError(const std::string& message, int timeout_seconds) override;
  WindowInfo FatalErrorWindowInfo() const override { return FatalErrorWindowDesign(); }
  void ShowStatus(const std::string& text) override;
  int StartTimer(std::int64_t interval_ms, std::function<void()> callback) override;
  void StopTimer(int id) override;
  // A hidden wait window is made but never shown; a visible one keeps the
  // other windows from input while it is open.
  void OpenWaitWindow(const std::string& text, bool visible) override;
  void SetWaitWindowText(const std::string& text) override;
  bool WaitWindowStopPressed() override;
  void CloseWaitWindow() override;
  WindowInfo WaitWindowInfo() const override { return WaitWindowDesign(); }
  std::string PickFolder(const std::string& title) override;
  void SetWaitCursor(bool on) override;
  void Beep() override;

  // The wait window while open (for pictures of it); nullptr otherwise.
  WaitWindow* wait_window() { return wait_window_.get(); }

 private:
  static LRESULT CALLBACK DriverProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void RunTimers();
  void ArmDriver();

  platform::Clock& clock_;
  std::ostream& status_;
  TimerList timers_;
  HWND driver_ = nullptr;  // message-only window whose WM_TIMER runs the timers
  std::unique_ptr<WaitWindow> wait_window_;
  std::unique_ptr<ThreadModal> wait_modal_;  // while the wait window shows
};

}  // namespace ui::win32
