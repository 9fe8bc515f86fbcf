// The check values that Skyfetch and the update service agree on, so that an
// answer can be told from a stale cache or a page that something in between
// rewrote. Both are pure functions of the day number (days from 28 December
// 1800): the service keeps no state, and any number of its instances give the
// same values.
//  - check code (lc, sent by Skyfetch): 32 characters picked from the
//    lower-case hex MD5 of "skyfetch|" + day;
//  - expected check answer (retcheck, sent back by the service): the hex MD5
//    of the check code reversed + "|" + (3 x day + 11);
//  - answercheck: the hex MD5 of "7" + answer + "3".
// Digests are compared without regard to letter case.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace protocol {

// The check code of a day: 32 lower-case hex digits.
std::string CheckCode(std::int32_t day);
// The check answer that proves a service knew the check code of that day.
std::string ExpectedCheckAnswer(std::string_view check_code, std::int32_t day);
// The digest that proves an answer text: lower-case hex, 32 digits.
std::string AnswerCheck(std::string_view answer);
// Whether two hex digests are the same, without regard to letter case; an
// empty digest never matches.
bool SameDigest(std::string_view a, std::string_view b);
// The day among today - 1, today and today + 1 whose check code check_code
// is, so that a computer whose clock is a day off (or a request sent across
// midnight) is still served; none when it is none of them.
std::optional<std::int32_t> DayOfCheckCode(std::string_view check_code, std::int32_t today);

}  // namespace protocol
