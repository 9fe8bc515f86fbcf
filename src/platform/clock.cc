/*
 * Converts between civil dates, clock times and the family's day numbers and time values, and
 * formats them as text. DaysFromCivil and its inverse CivilFromDayNumber count days from 1970, and
 * kEpochOffset shifts those counts so that 28 December 1800 is day 0. DayNumber and UtcDayAndTime
 * keep their results inside the years 1801 to 9999. Time values are hundredths of a second plus 1:
 * TimeValue builds them, and SplitTime takes them apart for the formatters. Throughout, 0 means no
 * date or no time.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// 8,640,000, which is also the largest time value, since 23:59:59.99 gives 8,639,999 + 1.
constexpr std::int32_t kHundredthsPerDay = 24 * 60 * 60 * 100;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // January and February count as the last two months of the year before, so that 29 February
  // falls at the end of its year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: 1 March is 0 and 1 January is 306.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// 28 December 1800 is day 0. A compile-time constant, so that constants of
// other files computed at start-up never see it unset.
constexpr std::int64_t kEpochOffset = DaysFromCivil(1800, 12, 28);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

struct ClockTime {
  int h, m, s, hs;
};

bool SplitTime(std::int32_t time_value, ClockTime* t) {
  if (time_value < 1 || time_value > kHundredthsPerDay) return false;
  // Removes the +1 offset: time value 372305 gives 372304, then 4 hundredths, 3 seconds, 2 minutes
  // and 1 hour.
  std::int32_t v = time_value - 1;
  t->hs = v % 100;
  v /= 100;
  t->s = v % 60;
  v /= 60;
  t->m = v % 60;
  t->h = v / 60;
  return true;
}

}  // namespace

std::int32_t DayNumber(int year, int month, int day) {
  // The family's dates run from 1801 to 9999.
  if (year < 1801 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month)) {
    return 0;
  }
  // For example, 1 January 1801 gives 4, because day 0 is 28 December 1800.
  return static_cast<std::int32_t>(DaysFromCivil(year, month, day) - kEpochOffset);
}

CivilDate CivilFromDayNumber(std::int32_t day_number) {
  // Goes back to days since 1970, then to days since 1 March of year 0, so that the same 400-year
  // cycles as in DaysFromCivil apply.
  const std::int64_t z = day_number + kEpochOffset + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March: 0 to 9 are March to December, and 10 and 11 are January and
  // February, whose year is one more.
  date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  date.year = static_cast<int>(yoe + era * 400 + (date.month <= 2));
  return date;
}

std::int32_t TimeValue(int hours, int minutes, int seconds, int hundredths) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59 ||
      hundredths < 0 || hundredths > 99) {
    return 0;
  }
  // For example, 01:02:03.04 gives 372305, and midnight gives 1, so 0 stays free to mean none.
  return ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths + 1;
}

DayAndTime UtcDayAndTime(std::int64_t unix_seconds) {
  constexpr std::int64_t kSecondsPerDay = 24 * 60 * 60;
  // Floor division, so that a moment before 1970 falls on its own day.
  std::int64_t days = unix_seconds / kSecondsPerDay;
  // For -1 second, days truncates to 0 with remainder -1; the correction moves it to day -1 at
  // second 86399, which is time value 8639901.
  std::int64_t second_of_day = unix_seconds % kSecondsPerDay;
  if (second_of_day < 0) {
    second_of_day += kSecondsPerDay;
    --days;
  }
  const std::int64_t day_number = days - kEpochOffset;
  // Moments outside 1801 to 9999 give {0, 0}, matching the zero that DayNumber returns for dates
  // it refuses.
  if (day_number < DayNumber(1801, 1, 1) || day_number > DayNumber(9999, 12, 31)) return {};
  return {static_cast<std::int32_t>(day_number),
          static_cast<std::int32_t>(second_of_day * 100 + 1)};
}

std::string FormatDateIso(std::int32_t day_number) {
  // A day number below 1 gives an empty text, just as an invalid time value does in the time
  // formatters below.
  if (day_number < 1) return "";
  const CivilDate d = CivilFromDayNumber(day_number);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buffer;
}

std::string FormatDateBr(std::int32_t day_number) {
  if (day_number < 1) return "";
  const CivilDate d = CivilFromDayNumber(day_number);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buffer;
}

std::string FormatTimeColons(std::int32_t time_value) {
  ClockTime t;
  // Hundredths are dropped, so 372305 prints as 01:02:03.
  if (!SplitTime(time_value, &t)) return "";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.h, t.m, t.s);
  return buffer;
}

std::string FormatTimeDashes(std::int32_t time_value) {
  ClockTime t;
  if (!SplitTime(time_value, &t)) return "";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%02d", t.h, t.m, t.s);
  return buffer;
}

}  // namespace platform
