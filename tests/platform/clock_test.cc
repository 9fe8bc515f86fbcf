/*
 * Checks the platform calendar and clock against fixed numbers. DayNumber and CivilFromDayNumber
 * map dates from 1801-01-01 to 9999-12-31 to day numbers starting at 4, and back again. TimeValue
 * packs a time of day as hundredths since midnight plus one. A value of 0 means no date or no
 * time, and the Format functions turn it into empty text. UtcDayAndTime and FakeClock are checked
 * in those same units, and SystemClock is checked against the C library's local time.
 */
#include "platform/clock.h"
#include "support/fake_clock.h"

#include <time.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

// The first number, 4, belongs to 1801-01-01, so 1801-12-31 is 4 + 364 = 368. The 2000-02-29 case
// checks the leap day of a year divisible by 400.
TEST(DayNumberTest, KnownDates) {
  struct Case {
    int y, m, d;
    std::int32_t day_number;
  } cases[] = {
      {1801, 1, 1, 4},         {1801, 1, 2, 5},         {1801, 12, 31, 368},
      {1900, 3, 1, 36222},     {2000, 2, 29, 72746},    {2015, 3, 1, 78225},
      {2019, 12, 18, 79978},   {2026, 12, 11, 82528},   {9999, 12, 31, 2994626},
  };
  // Each case is checked both ways: the date must give the number, and the number must give back
  // the same year, month and day.
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.y, c.m, c.d), c.day_number) << c.y << "-" << c.m << "-" << c.d;
    const CivilDate back = CivilFromDayNumber(c.day_number);
    EXPECT_EQ(back.year, c.y);
    EXPECT_EQ(back.month, c.m);
    EXPECT_EQ(back.day, c.d);
  }
}

// Each impossible date gives 0. 1900 and 2100 have no 29 February, being divisible by 100 but not
// by 400. Years outside 1801 to 9999 are refused just like bad months or days.
TEST(DayNumberTest, DatesThatDoNotExistGiveZero) {
  struct Case {
    int y, m, d;
  } cases[] = {
      {2023, 2, 29}, {1900, 2, 29}, {2100, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 10},
      {2024, 1, 0},  {2024, 1, 32}, {1800, 12, 31}, {10000, 1, 1}, {0, 0, 0},    {-5, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DayNumber(c.y, c.m, c.d), 0) << c.y << "-" << c.m << "-" << c.d;
  }
  // Leap days that do exist sit exactly between their neighbours: 2024 is divisible by 4, and 2000
  // by 400.
  EXPECT_EQ(DayNumber(2024, 2, 29), DayNumber(2024, 2, 28) + 1);
  EXPECT_EQ(DayNumber(2000, 2, 29), DayNumber(2000, 3, 1) - 1);
}

// Walks close to three million day numbers, so ASSERT stops at the first bad one instead of
// reporting a failure for every later day.
TEST(DayNumberTest, RoundTripsEveryDayFrom1801To9999) {
  // Day 3 decodes to 1800-12-31 even though DayNumber refuses that date. This gives the first
  // step, to day 4, a year boundary to check.
  CivilDate previous = CivilFromDayNumber(3);
  EXPECT_EQ(previous.year, 1800);
  EXPECT_EQ(previous.day, 31);
  for (std::int32_t n = 4; n <= DayNumber(9999, 12, 31); ++n) {
    const CivilDate d = CivilFromDayNumber(n);
    ASSERT_EQ(DayNumber(d.year, d.month, d.day), n) << n;
    // Consecutive numbers are consecutive days.
    const bool next_day = d.year == previous.year && d.month == previous.month && d.day == previous.day + 1;
    // A new month must start on day 1, either in the same year or, after December, in January of
    // the next year. Together with the round trip, this rules out skipped or repeated days.
    const bool next_month = d.day == 1 && ((d.year == previous.year && d.month == previous.month + 1) ||
                                           (d.year == previous.year + 1 && d.month == 1 && previous.month == 12));
    ASSERT_TRUE(next_day || next_month) << n;
    previous = d;
  }
}

// The added one keeps 0 free to mean no time: 23:59:59.99 is 8639999 + 1 = 8640000. Any field out
// of range, such as hour 24 or hundredths 100, gives 0.
TEST(TimeValueTest, HundredthsSinceMidnightPlusOne) {
  EXPECT_EQ(TimeValue(0, 0, 0), 1);
  EXPECT_EQ(TimeValue(0, 0, 1), 101);
  EXPECT_EQ(TimeValue(1, 0, 0), 360001);
  EXPECT_EQ(TimeValue(13, 45, 30, 25), 13 * 360000 + 45 * 6000 + 30 * 100 + 25 + 1);
  EXPECT_EQ(TimeValue(23, 59, 59, 99), 8640000);
  for (auto [h, m, s, hs] : {std::tuple{24, 0, 0, 0}, {-1, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0},
                             {0, 0, 0, 100}, {0, 0, 0, -1}}) {
    EXPECT_EQ(TimeValue(h, m, s, hs), 0) << h << ":" << m << ":" << s << "." << hs;
  }
}

// Fractions of a second are dropped: -1 is the last second of 1969. One second outside the 1801 to
// 9999 range gives 0 for both the day and the time.
TEST(UtcDayAndTimeTest, DateAndWholeSecondsInUtc) {
  struct Case {
    std::int64_t unix_seconds;
    std::int32_t day;
    std::int32_t time;
  } cases[] = {
      {0, DayNumber(1970, 1, 1), 1},
      {1796996707, 82528, TimeValue(13, 45, 7)},  // 2026-12-11 13:45:07 UTC
      {-1, DayNumber(1969, 12, 31), TimeValue(23, 59, 59)},
      {-5333126400, 4, 1},                          // 1801-01-01 00:00:00
      {253402300799, 2994626, TimeValue(23, 59, 59)},  // 9999-12-31 23:59:59
      {-5333126401, 0, 0},                          // before the family's dates
      {253402300800, 0, 0},                         // after them
  };
  for (const Case& c : cases) {
    const DayAndTime got = UtcDayAndTime(c.unix_seconds);
    EXPECT_EQ(got.day, c.day) << c.unix_seconds;
    EXPECT_EQ(got.time, c.time) << c.unix_seconds;
  }
}

// Text forms drop the hundredths and pad each field with zeros. They give empty text for 0, for
// negatives and for times past 8640000.
TEST(FormatTest, DatesAndTimesInTheirTextForms) {
  const std::int32_t day = DayNumber(2026, 3, 7);
  EXPECT_EQ(FormatDateIso(day), "2026-03-07");
  EXPECT_EQ(FormatDateBr(day), "07/03/2026");
  EXPECT_EQ(FormatDateIso(4), "1801-01-01");
  const std::int32_t time = TimeValue(9, 5, 3, 99);
  EXPECT_EQ(FormatTimeColons(time), "09:05:03");
  EXPECT_EQ(FormatTimeDashes(time), "09-05-03");
  EXPECT_EQ(FormatTimeColons(TimeValue(23, 59, 59, 99)), "23:59:59");
  EXPECT_EQ(FormatTimeColons(1), "00:00:00");
  // No date or time: no text rather than a made-up one.
  EXPECT_EQ(FormatDateIso(0), "");
  EXPECT_EQ(FormatDateBr(-1), "");
  EXPECT_EQ(FormatTimeColons(0), "");
  EXPECT_EQ(FormatTimeDashes(8640001), "");
}

// From 23:59:58, 1500 ms reaches 23:59:59.50, and 600 more ms cross midnight to 00:00:00.10 of the
// next day. paused_ms equals MonotonicMs at 2100, so Advance is counted there as well as Pause.
TEST(FakeClockTest, AdvanceMovesTimeAndDateOnPastMidnight) {
  const std::int32_t day = DayNumber(2026, 12, 31);
  FakeClock clock(day, TimeValue(23, 59, 58));
  clock.Advance(1500);
  EXPECT_EQ(clock.Today(), day);
  EXPECT_EQ(clock.Now(), TimeValue(23, 59, 59, 50));
  clock.Pause(600);
  EXPECT_EQ(clock.Today(), day + 1);
  EXPECT_EQ(clock.Now(), TimeValue(0, 0, 0, 10));
  EXPECT_EQ(FormatDateIso(clock.Today()), "2027-01-01");
  EXPECT_EQ(clock.MonotonicMs(), 2100);
  EXPECT_EQ(clock.paused_ms(), 2100);
  // Three whole days and one hour.
  clock.Advance((3 * 24 + 1) * 3600 * 1000LL);
  // Starting from day + 1 at 00:00:00.10, the 73 hours land on day + 4 at 01:00:00.10.
  EXPECT_EQ(clock.Today(), day + 4);
  EXPECT_EQ(clock.Now(), TimeValue(1, 0, 0, 10));
}

// Ten steps of 3 ms make 30 ms, which is three hundredths, so the part below a hundredth is
// carried from step to step rather than dropped. A negative step changes neither the monotonic
// count nor the time of day.
TEST(FakeClockTest, MillisecondsBelowAHundredthAccumulate) {
  FakeClock clock(100, TimeValue(12, 0, 0));
  for (int i = 0; i < 10; ++i) clock.Advance(3);
  EXPECT_EQ(clock.Now(), TimeValue(12, 0, 0, 3));  // 30 ms
  EXPECT_EQ(clock.MonotonicMs(), 30);
  clock.Advance(-500);  // time never goes back
  EXPECT_EQ(clock.MonotonicMs(), 30);
  EXPECT_EQ(clock.Now(), TimeValue(12, 0, 0, 3));
}

// The C library's local time of a moment.
bool LocalTime(time_t moment, struct tm* local) {
#ifdef _WIN32
  // localtime_s takes its arguments in the reverse order and returns 0 on success.
  return ::localtime_s(local, &moment) == 0;
#else
  // localtime_r returns null when the moment cannot be converted.
  return ::localtime_r(&moment, local) != nullptr;
#endif
}

// Two realtime reads bracket the clock's calls. When both fall in the same second, the date and
// whole seconds can be compared exactly. Three crossings in a row fail the test.
TEST(SystemClockTest, LocalDateAndTime) {
  SystemClock clock;
  for (int attempt = 0; attempt < 3; ++attempt) {
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const time_t before = ts.tv_sec;
    const std::int32_t today = clock.Today();
    const std::int32_t now = clock.Now();
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const time_t after = ts.tv_sec;
    if (before != after) continue;  // a second boundary passed: read again
    struct tm local;
    ASSERT_TRUE(LocalTime(before, &local));
    EXPECT_EQ(today, DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    // Subtracting one and dividing by 100 compares whole seconds only. tm_sec may reach 60 during
    // a leap second, a value TimeValue would refuse, so it is capped at 59.
    EXPECT_EQ((now - 1) / 100, (TimeValue(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)) - 1) / 100);
    return;
  }
  FAIL() << "clock kept crossing second boundaries";
}

// Pause(20) must let at least 20 ms pass in monotonic time. Pauses of zero or a negative length
// must return without moving the monotonic count back.
TEST(SystemClockTest, MonotonicAndPause) {
  SystemClock clock;
  const std::int64_t start = clock.MonotonicMs();
  clock.Pause(20);
  const std::int64_t end = clock.MonotonicMs();
  EXPECT_GE(end - start, 20);
  clock.Pause(0);
  clock.Pause(-5);
  EXPECT_GE(clock.MonotonicMs(), end);
}

}  // namespace
}  // namespace platform
