/*
 * Implements the scripted Ui. Message boxes and folder pickers take their answers from queues and
 * record what was shown, timers share the clock given, and Yield runs the test's hook before any
 * due timer.
 */
#include "support/scripted_ui.h"

#include <utility>

namespace ui {

// The timer list uses the same clock as the UI, so time passed by ShowFatalError counts for the
// timers run on the next Yield.
ScriptedUi::ScriptedUi(platform::Clock& clock) : clock_(clock), timers_(clock) {}

void ScriptedUi::Yield() {
  ++yield_count_;
  if (on_yield_) on_yield_();
  // The hook runs first, so a timer due in the same Yield already sees what the test changed.
  timers_.RunDue();
}

int ScriptedUi::ShowMessage(const MessageBox& box) {
  messages_.push_back(box);
  // A box that cannot be asked is still recorded, but answers 0 and leaves the queue for later
  // boxes.
  if (!can_ask_) return 0;
  if (answers_.empty()) return DefaultAnswer(box);
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void ScriptedUi::ShowFatalError(const std::string& message, int timeout_seconds) {
  fatal_errors_.push_back({message, timeout_seconds});
  if (fatal_error_waits_ && timeout_seconds > 0) {
    // The timeout is widened before multiplying so large values cannot overflow int; 30 s passes
    // 30000 ms.
    clock_.Pause(static_cast<std::int64_t>(timeout_seconds) * 1000);
  }
}

WindowInfo ScriptedUi::FatalErrorWindowInfo() const {
  return FatalErrorWindowDesign();
}

int ScriptedUi::StartTimer(std::int64_t interval_ms, std::function<void()> callback) {
  return timers_.Start(interval_ms, std::move(callback));
}

void ScriptedUi::OpenWaitWindow(const std::string& text, bool visible) {
  wait_open_ = true;
  wait_visible_ = visible;
  // Opening again clears a stop press left from an earlier window.
  wait_stop_pressed_ = false;
  wait_text_ = text;
  ++wait_opened_count_;
}

void ScriptedUi::CloseWaitWindow() {
  wait_open_ = false;
  wait_visible_ = false;
  wait_stop_pressed_ = false;
}

std::string ScriptedUi::PickFolder(const std::string& title) {
  folder_pickers_.push_back(title);
  // An empty queue cancels the picker, the same as a queued "".
  if (folders_.empty()) return "";
  std::string folder = std::move(folders_.front());
  folders_.pop_front();
  return folder;
}

}  // namespace ui
