#include "support/fake_clock.h"

namespace platform {

namespace {

constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

}  // namespace

void FakeClock::Advance(std::int64_t ms) {
  if (ms <= 0) return;  // time never goes back
  monotonic_ms_ += ms;
  sub_hundredth_ms_ += ms;
  const std::int64_t hundredths = sub_hundredth_ms_ / 10;
  sub_hundredth_ms_ %= 10;
  // A time value of 0 ("none") counts from midnight.
  const std::int64_t since_midnight = (now_ > 0 ? now_ - 1 : 0) + hundredths;
  today_ += static_cast<std::int32_t>(since_midnight / kHundredthsPerDay);
  now_ = static_cast<std::int32_t>(since_midnight % kHundredthsPerDay) + 1;
}

}  // namespace platform
