// A Ui for tests of the modules that talk to the user: answers message boxes
// from a queue, records everything shown and lets time pass on the clock it
// is given (usually a platform::FakeClock).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "ui/timers.h"
#include "ui/ui.h"

namespace ui {

class ScriptedUi final : public Ui {
 public:
  // A fatal-error window as it was shown.
  struct FatalError {
    std::string message;
    int timeout_seconds = 0;
  };

  explicit ScriptedUi(platform::Clock& clock);

  // The answers of the next message boxes, in order. With the queue empty a
  // box takes its default answer (DefaultAnswer).
  void QueueAnswer(int answer) { answers_.push_back(answer); }
  std::size_t pending_answers() const { return answers_.size(); }

  // When false, boxes are still recorded but answered with 0 and the queue
  // is left alone, as on a console without a terminal.
  void set_can_ask(bool can_ask) { can_ask_ = can_ask; }
  // When true, ShowFatalError lets its whole timeout pass on the clock, as if
  // nobody closed the window.
  void set_fatal_error_waits_for_timeout(bool wait) { fatal_error_waits_ = wait; }
  // Called on every Yield, before the due timers run: lets a test make things
  // happen while the code under test waits.
  void set_on_yield(std::function<void()> hook) { on_yield_ = std::move(hook); }

  const std::vector<MessageBox>& messages() const { return messages_; }
  const std::vector<FatalError>& fatal_errors() const { return fatal_errors_; }
  const std::vector<std::string>& statuses() const { return statuses_; }
  int yield_count() const { return yield_count_; }
  bool has_timers() const { return !timers_.empty(); }

  // The wait window as the code under test left it.
  bool wait_window_open() const { return wait_open_; }
  bool wait_window_visible() const { return wait_visible_; }
  const std::string& wait_window_text() const { return wait_text_; }
  int wait_windows_opened() const { return wait_opened_count_; }
  // Presses "Parar de Aguardar" on the open wait window (ignored when none is
  // open or it is hidden, as nobody could reach the button).
  void PressWaitStop() {
    if (wait_open_ && wait_visible_) wait_stop_pressed_ = true;
  }

  // The folders the next folder pickers return, in order ("" cancels); with
  // the queue empty a picker is cancelled.
  void QueueFolder(std::string folder) { folders_.push_back(std::move(folder)); }
  // Titles of the folder pickers shown.
  const std::vector<std::string>& folder_pickers() const { return folder_pickers_; }

  // Ui
  void Yield() override;
  int ShowMessage(const MessageBox& box) override;
  bool CanAsk() const override { return can_ask_; }
  void ShowFatalError(const std::string& message, int timeout_seconds) override;
  WindowInfo FatalErrorWindowInfo() const override;
  void ShowStatus(const std::string& text) override { statuses_.push_back(text); }
  int StartTimer(std::int64_t interval_ms, std::function<void()> callback) override;
  void StopTimer(int id) override { timers_.Stop(id); }
  void OpenWaitWindow(const std::string& text, bool visible) override;
  void SetWaitWindowText(const std::string& text) override { wait_text_ = text; }
  bool WaitWindowStopPressed() override { return wait_stop_pressed_; }
  void CloseWaitWindow() override;
  WindowInfo WaitWindowInfo() const override { return WaitWindowDesign(); }
  std::string PickFolder(const std::string& title) override;
  void SetWaitCursor(bool on) override {
    if (on != wait_cursor_) wait_cursor_changes_.push_back(on);
    wait_cursor_ = on;
  }
  void Beep() override { ++beeps_; }

  // The busy pointer as the code under test left it, and each change of it.
  bool wait_cursor() const { return wait_cursor_; }
  const std::vector<bool>& wait_cursor_changes() const { return wait_cursor_changes_; }
  int beeps() const { return beeps_; }

 private:
  platform::Clock& clock_;
  TimerList timers_;
  std::deque<int> answers_;
  bool can_ask_ = true;
  bool fatal_error_waits_ = false;
  std::function<void()> on_yield_;
  std::vector<MessageBox> messages_;
  std::vector<FatalError> fatal_errors_;
  std::vector<std::string> statuses_;
  int yield_count_ = 0;
  bool wait_open_ = false;
  bool wait_visible_ = false;
  bool wait_stop_pressed_ = false;
  int wait_opened_count_ = 0;
  std::string wait_text_;
  std::deque<std::string> folders_;
  std::vector<std::string> folder_pickers_;
  bool wait_cursor_ = false;
  std::vector<bool> wait_cursor_changes_;
  int beeps_ = 0;
};

}  // namespace ui
