// A clock for tests: time moves only through Pause and Advance, so the long
// waits of the code under test cost no real time. Moving past midnight moves
// the date on.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform {

class FakeClock final : public Clock {
 public:
  FakeClock(std::int32_t today, std::int32_t now) : today_(today), now_(now) {}
  std::int32_t Today() override { return today_; }
  std::int32_t Now() override { return now_; }
  std::int64_t MonotonicMs() override { return monotonic_ms_; }
  void Pause(std::int64_t ms) override { Advance(ms); }

  void Advance(std::int64_t ms);
  void Set(std::int32_t today, std::int32_t now) { today_ = today; now_ = now; }
  std::int64_t paused_ms() const { return monotonic_ms_; }  // total time passed

 private:
  std::int32_t today_;
  std::int32_t now_;
  std::int64_t monotonic_ms_ = 0;
  std::int64_t sub_hundredth_ms_ = 0;
};

}  // namespace platform
