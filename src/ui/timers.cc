#include "ui/timers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

int TimerList::Start(std::int64_t interval_ms, std::function<void()> callback) {
  Timer timer;
  timer.interval_ms = std::max<std::int64_t>(interval_ms, 0);
  timer.due_ms = clock_.MonotonicMs() + timer.interval_ms;
  timer.callback = std::make_shared<std::function<void()>>(std::move(callback));
  const int id = ++last_id_;
  timers_.emplace(id, std::move(timer));
  return id;
}

void TimerList::Stop(int id) { timers_.erase(id); }

void TimerList::RunDue() {
  const std::int64_t now = clock_.MonotonicMs();
  std::vector<std::pair<std::int64_t, int>> due;  // (due time, id)
  for (const auto& [id, timer] : timers_) {
    if (!timer.running && timer.due_ms <= now) due.emplace_back(timer.due_ms, id);
  }
  std::sort(due.begin(), due.end());

  for (const auto& [due_ms, id] : due) {
    auto it = timers_.find(id);
    // An earlier callback may have stopped it, or run it from a nested yield.
    if (it == timers_.end() || it->second.running || it->second.due_ms != due_ms) continue;
    it->second.running = true;
    const auto callback = it->second.callback;
    (*callback)();

    it = timers_.find(id);
    if (it == timers_.end()) continue;  // stopped by its callback or another
    Timer& timer = it->second;
    timer.running = false;
    // Ticks missed while the program was busy are dropped, not replayed in a
    // burst; the timer keeps its phase.
    const std::int64_t after = clock_.MonotonicMs();
    if (timer.interval_ms == 0) {
      timer.due_ms = after;
    } else {
      timer.due_ms += timer.interval_ms;
      if (timer.due_ms <= after) {
        const std::int64_t missed = (after - timer.due_ms) / timer.interval_ms + 1;
        timer.due_ms += missed * timer.interval_ms;
      }
    }
  }
}

std::optional<std::int64_t> TimerList::NextDueMs() const {
  std::optional<std::int64_t> next;
  for (const auto& [id, timer] : timers_) {
    if (timer.running) continue;
    if (!next || timer.due_ms < *next) next = timer.due_ms;
  }
  return next;
}

}  // namespace ui
