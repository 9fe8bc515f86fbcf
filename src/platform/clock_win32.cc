// The machine's clock on Windows: local time in the machine's time zone.
#include "platform/clock.h"

#include "platform/win32_detail.h"

namespace platform {

std::int32_t SystemClock::Today() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  return DayNumber(local.wYear, local.wMonth, local.wDay);
}

std::int32_t SystemClock::Now() {
  SYSTEMTIME local;
  ::GetLocalTime(&local);
  return TimeValue(local.wHour, local.wMinute, local.wSecond < 60 ? local.wSecond : 59,
                   local.wMilliseconds / 10);
}

std::int64_t SystemClock::MonotonicMs() {
  // The performance counter, not GetTickCount64: its ticks of about 16 ms
  // would make a 20 ms pause look like 16.
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<std::int64_t>(f.QuadPart);
  }();
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  const std::int64_t c = counter.QuadPart;
  return c / frequency * 1000 + c % frequency * 1000 / frequency;
}

void SystemClock::Pause(std::int64_t ms) {
  while (ms > 0) {
    // Sleep takes at most 49 days at once.
    const DWORD piece = ms > 0x7fffffff ? 0x7fffffff : static_cast<DWORD>(ms);
    ::Sleep(piece);
    ms -= piece;
  }
}

}  // namespace platform
