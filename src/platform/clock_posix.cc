// The machine's clock on POSIX systems.
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace platform {

std::int32_t SystemClock::Today() {
  // The same clock as Now(): time() may lag it by a tick, and at midnight
  // the date and the time would disagree.
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  if (!::localtime_r(&ts.tv_sec, &local)) return 0;
  return DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::int32_t SystemClock::Now() {
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm local;
  if (!::localtime_r(&ts.tv_sec, &local)) return 0;
  // A leap second reads as the last second of its minute.
  const int sec = local.tm_sec > 59 ? 59 : local.tm_sec;
  return TimeValue(local.tm_hour, local.tm_min, sec, static_cast<int>(ts.tv_nsec / 10000000));
}

std::int64_t SystemClock::MonotonicMs() {
  struct timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SystemClock::Pause(std::int64_t ms) {
  if (ms <= 0) return;
  struct timespec left = {static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace platform
