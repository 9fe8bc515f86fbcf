// Time as the family counts it, behind an interface so tests can run long
// waits without spending real time.
//  - Day number: days from 28 December 1800 (1 January 1801 is 4).
//  - Time value: hundredths of a second since midnight, plus 1 (0 = none).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct CivilDate {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// Day number of a civil date; 0 when the date does not exist.
std::int32_t DayNumber(int year, int month, int day);
// Civil date of a day number (valid for day numbers >= 1).
CivilDate CivilFromDayNumber(std::int32_t day_number);
// Time value of a clock time; 0 when out of range.
std::int32_t TimeValue(int hours, int minutes, int seconds, int hundredths = 0);

// The UTC date and time of a moment given as seconds since 1970-01-01 UTC,
// as files are compared across computers: a day number and a time value of
// whole seconds. Moments before 1801 give {0, 0}.
struct DayAndTime {
  std::int32_t day = 0;   // day number
  std::int32_t time = 0;  // time value
};
DayAndTime UtcDayAndTime(std::int64_t unix_seconds);

// Text forms used in file names and messages.
std::string FormatDateIso(std::int32_t day_number);     // yyyy-mm-dd
std::string FormatDateBr(std::int32_t day_number);      // dd/mm/yyyy
std::string FormatTimeColons(std::int32_t time_value);  // hh:mm:ss
std::string FormatTimeDashes(std::int32_t time_value);  // hh-mm-ss

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int32_t Today() = 0;       // local date as a day number
  virtual std::int32_t Now() = 0;         // local time as a time value
  virtual std::int64_t MonotonicMs() = 0; // never goes back; for waits
  // Lets time pass: sleeps for real, or moves a fake clock forward.
  virtual void Pause(std::int64_t ms) = 0;
};

// The machine's clock (local time zone).
class SystemClock final : public Clock {
 public:
  std::int32_t Today() override;
  std::int32_t Now() override;
  std::int64_t MonotonicMs() override;
  void Pause(std::int64_t ms) override;
};

}  // namespace platform
