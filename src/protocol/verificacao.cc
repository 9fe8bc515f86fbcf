/*
 * Builds the day-bound check digests on platform::Md5Hex; DayOfCheckCode compares a received code
 * with the CheckCode of nearby days through SameDigest.
 */
#include "protocol/verificacao.h"

#include "platform/digest.h"
#include "platform/system_info.h"
#include "text/case.h"

namespace protocol {

std::string CheckCode(std::int32_t day) {
  const std::string h = platform::Md5Hex("skyfetch|" + std::to_string(day));
  std::string code(32, '0');
  if (h.size() != 32) return "";
  // Since 7 and 32 share no factor, the index visits each of the 32 digits once: i=0 takes h[3],
  // i=5 takes h[6].
  for (int i = 0; i < 32; ++i) code[i] = h[(7 * i + 3) % 32];
  return code;
}

std::string ExpectedCheckAnswer(std::string_view check_code, std::int32_t day) {
  const std::string reversed(check_code.rbegin(), check_code.rend());
  // The 64-bit product keeps 3 x day + 11 from overflowing; day 1000 gives the suffix "3011".
  return platform::Md5Hex(reversed + "|" + std::to_string(3 * static_cast<std::int64_t>(day) + 11));
}

std::string AnswerCheck(std::string_view answer) {
  return platform::Md5Hex("7" + std::string(answer) + "3");
}

bool SameDigest(std::string_view a, std::string_view b) {
  return !a.empty() && text::EqualsIgnoreCase(a, b);
}

std::optional<std::int32_t> DayOfCheckCode(std::string_view check_code, std::int32_t today) {
  for (std::int32_t day : {today, today - 1, today + 1}) {
    if (SameDigest(check_code, CheckCode(day))) return day;
  }
  return std::nullopt;
}

}  // namespace protocol
