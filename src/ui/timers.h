// Repeating timers measured on a Clock and run from a backend's Yield, so
// that every backend (and the tests, with a fake clock) fires them alike.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/clock.h"

namespace ui {

class TimerList {
 public:
  explicit TimerList(platform::Clock& clock) : clock_(clock) {}
  TimerList(const TimerList&) = delete;
  TimerList& operator=(const TimerList&) = delete;

  // Starts a timer that first fires interval_ms from now. Returns its id
  // (> 0); ids are never reused.
  int Start(std::int64_t interval_ms, std::function<void()> callback);
  // Stops a timer; unknown or stopped ids are ignored. Safe from any callback,
  // the timer's own included.
  void Stop(int id);

  // Runs every timer that is due, earliest first, once each. A timer whose
  // callback is still running (it yielded) is not run again inside itself;
  // timers started by a callback wait for their own interval.
  void RunDue();

  // Monotonic time at which the next timer falls due, if any timer runs.
  std::optional<std::int64_t> NextDueMs() const;
  bool empty() const { return timers_.empty(); }

 private:
  struct Timer {
    std::int64_t interval_ms = 0;
    std::int64_t due_ms = 0;
    bool running = false;
    // Shared so that a callback survives Stop from inside itself.
    std::shared_ptr<std::function<void()>> callback;
  };

  platform::Clock& clock_;
  std::map<int, Timer> timers_;
  int last_id_ = 0;
};

}  // namespace ui
