/*
 * Checks the check values exchanged with the update service. CheckCode is derived from a day
 * number, and the expected answer from a code and its day. AnswerCheck is derived from a text.
 * SameDigest compares digests without regard to letter case, and DayOfCheckCode accepts a code
 * only for yesterday, today or tomorrow. Fixed examples pin every output, so any change to the
 * scheme shows up here.
 */
#include "protocol/verificacao.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace protocol {
namespace {

// The values agreed with the update service, worked out by hand once; a
// change to any step of the scheme breaks them.
TEST(CheckValuesTest, AgreedExamples) {
  struct Case {
    std::int32_t day;
    const char* check_code;
    const char* check_answer;
  } cases[] = {
      {79978, "d60fe264cc9742b2e31cb9ee83455e66", "3613eb3ad562514ae931ad661496975b"},
      {82528, "c2a344cb45ab0144f3e4bb682061be3c", "a3bf742667a4a853fc5b341fdafd2675"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(protocol::CheckCode(c.day), c.check_code) << c.day;
    // The expected answer depends on both the code and its day, so the same code with another day
    // would not match.
    EXPECT_EQ(protocol::ExpectedCheckAnswer(c.check_code, c.day), c.check_answer) << c.day;
  }
  // The day numbers of the examples are the dates they name.
  EXPECT_EQ(platform::DayNumber(2019, 12, 18), 79978);
  EXPECT_EQ(platform::DayNumber(2026, 12, 11), 82528);
  EXPECT_EQ(protocol::AnswerCheck("exemplo-123"), "95d6a0bba37635946bcdaef2c5f98aa0");
}

TEST(CheckValuesTest, DigestsCompareWithoutLetterCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"95d6a0bba37635946bcdaef2c5f98aa0", "95D6A0BBA37635946BCDAEF2C5F98AA0", true},
      {"95d6a0bba37635946bcdaef2c5f98aa0", "95d6a0bba37635946bcdaef2c5f98aa0", true},
      {"95d6a0bba37635946bcdaef2c5f98aa0", "95d6a0bba37635946bcdaef2c5f98aa1", false},
      {"95d6a0bba37635946bcdaef2c5f98aa0", "95d6a0bba37635946bcdaef2c5f98aa", false},
      {"", "", false},
  };
  // Two empty strings are not the same digest, so an absent value never counts as a match.
  for (const Case& c : cases) EXPECT_EQ(protocol::SameDigest(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(CheckValuesTest, CheckCodeOfYesterdayTodayOrTomorrowIsAccepted) {
  // Today is the second example's day, so the uppercase form of its code below must still resolve
  // to today.
  const std::int32_t today = 82528;
  struct Case {
    std::string code;
    std::optional<std::int32_t> day;
  } cases[] = {
      {protocol::CheckCode(today), today},
      {protocol::CheckCode(today - 1), today - 1},
      {protocol::CheckCode(today + 1), today + 1},
      {"C2A344CB45AB0144F3E4BB682061BE3C", today},
      {protocol::CheckCode(today - 2), std::nullopt},
      {protocol::CheckCode(today + 2), std::nullopt},
      {"", std::nullopt},
      {"c2a344cb45ab0144f3e4bb682061be3", std::nullopt},
  };
  // Codes two days away, an empty code and a 31-character code all give no day.
  for (const Case& c : cases) EXPECT_EQ(protocol::DayOfCheckCode(c.code, today), c.day) << c.code;
}

}  // namespace
}  // namespace protocol
