// The Ui of displayed runs: Qt Widgets. The program creates the QApplication
// before this and runs it on the one thread of its own code.
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "ui/timers.h"
#include "ui/ui.h"

namespace ui::qt {

class WaitWindow;

class QtUi final : public Ui {
 public:
  // status receives the status lines (standard output in use).
  explicit QtUi(platform::Clock& clock, std::ostream& status = std::cout);
  QtUi(const QtUi&) = delete;
  QtUi& operator=(const QtUi&) = delete;
  ~QtUi() override;

  void Yield() override;
  int ShowMessage(const MessageBox& box) override;
  bool CanAsk() const override { return true; }
  // Closes by itself after timeout_seconds on the clock (never when <= 0).
  void ShowFatalError(const std::string& message, int timeout_seconds) override;
  WindowInfo FatalErrorWindowInfo() const override { return FatalErrorWindowDesign(); }
  void ShowStatus(const std::string& text) override;
  int StartTimer(std::int64_t interval_ms, std::function<void()> callback) override;
  void StopTimer(int id) override;
  // A hidden wait window is made but never shown; a visible one blocks the
  // other windows while the caller yields.
  void OpenWaitWindow(const std::string& text, bool visible) override;
  void SetWaitWindowText(const std::string& text) override;
  bool WaitWindowStopPressed() override;
  void CloseWaitWindow() override;
  WindowInfo WaitWindowInfo() const override { return WaitWindowDesign(); }
  std::string PickFolder(const std::string& title) override;
  // The application's override cursor; set once however often it is asked.
  void SetWaitCursor(bool on) override;
  void Beep() override;

 private:
  // Timers are measured on the clock and run from Yield; the driver runs
  // them as well while Qt's own loops spin (exec, modal windows).
  void RunTimers();
  void ArmDriver();

  platform::Clock& clock_;
  std::ostream& status_;
  TimerList timers_;
  QTimer driver_;
  std::unique_ptr<WaitWindow> wait_window_;
  bool wait_cursor_ = false;  // this object has set the override cursor
};

}  // namespace ui::qt
