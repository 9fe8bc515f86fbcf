// The Ui of runs without windows: service mode, hidden runs and machines
// without a display. With a terminal, questions are asked on it (buttons
// numbered, the default on Enter); without one nobody can answer, so CanAsk()
// is false and callers take their service-mode path.
#pragma once

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "ui/timers.h"
#include "ui/ui.h"

namespace ui {

class ConsoleUi final : public Ui {
 public:
  // Whether standard input and output are both a terminal.
  static bool TerminalPresent();

  explicit ConsoleUi(platform::Clock& clock, std::istream& in = std::cin,
                     std::ostream& out = std::cout, bool terminal = TerminalPresent(),
                     std::ostream& err = std::cerr);

  void Yield() override { timers_.RunDue(); }
  // With a terminal: asks until a button number or Enter (the default) is
  // given; end of input takes the default. Without one: 0, nothing shown.
  int ShowMessage(const MessageBox& box) override;
  bool CanAsk() const override { return terminal_; }
  // Writes the message to the error stream and returns: nobody is there to
  // close a window.
  void ShowFatalError(const std::string& message, int timeout_seconds) override;
  WindowInfo FatalErrorWindowInfo() const override { return FatalErrorWindowDesign(); }
  void ShowStatus(const std::string& text) override;
  int StartTimer(std::int64_t interval_ms, std::function<void()> callback) override {
    return timers_.Start(interval_ms, std::move(callback));
  }
  void StopTimer(int id) override { timers_.Stop(id); }
  // A visible wait window prints its title, prompt and lines (again when they
  // change); with a terminal, a line typed on it presses the button.
  void OpenWaitWindow(const std::string& text, bool visible) override;
  void SetWaitWindowText(const std::string& text) override;
  bool WaitWindowStopPressed() override;
  void CloseWaitWindow() override;
  WindowInfo WaitWindowInfo() const override { return WaitWindowDesign(); }
  // With a terminal: the title and a line to type the folder on (an empty
  // line cancels). Without one: cancelled.
  std::string PickFolder(const std::string& title) override;

 private:
  void PrintWaitLines(const std::string& text);

  TimerList timers_;
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool terminal_;
  bool wait_open_ = false;
  bool wait_visible_ = false;
  bool wait_pressed_ = false;
  std::string wait_text_;
};

// Whether a line typed on in can be read without blocking (standard input is
// polled; another stream has characters buffered). Questions that stay open
// while the program yields read only then.
bool InputWaiting(std::istream& in);

}  // namespace ui
