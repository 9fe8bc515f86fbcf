/*
 * Builds the update service's XML answer and the self-checking names of indirect answers.
 * AnswerXml assembles the response element by element from an Answer. IndirectName and
 * ReadIndirectName are inverses: the first writes six day digits, nine random hex digits and an
 * eight-character tag; the second checks each part, then recomputes the tag from that day's check
 * code. A name therefore needs no stored state to be read back.
 */
#include "update_service/answer.h"

#include <cstdio>
#include <cstdlib>

#include "platform/digest.h"
#include "platform/system_info.h"
#include "protocol/verificacao.h"

namespace update_service {

namespace {

std::string RandomHex(int digits) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < digits; ++i) out += kHex[platform::RandomInt(0, 15)];
  return out;
}

bool IsLowerHex(std::string_view s) {
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The first 8 characters of an MD5 over a fixed prefix, the day's check code and the 15-character
// head, so a name changed in its day or random part no longer matches its tag.
std::string Tag(std::string_view day_and_random, std::int32_t day) {
  return platform::Md5Hex("resposta|" + protocol::CheckCode(day) + "|" + std::string(day_and_random))
      .substr(0, 8);
}

}  // namespace

std::string AnswerXml(const Answer& a) {
  // No answercheck or systems are written here, so the client rejects this answer.
  if (a.retcheck.empty()) return "<response></response>";
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>\n";
  xml += "<retcheck>" + a.retcheck + "</retcheck>\n";
  xml += "<answer>" + a.answer + "</answer>\n";
  xml += "<answercheck>" + protocol::AnswerCheck(a.answer) + "</answercheck>\n";
  for (const LatestVersion& s : a.systems) {
    // "A": an ordinary update; Skyfetch keeps the kind without acting on it.
    xml += "<sistema><label>" + s.label + "</label><versao>" + std::to_string(s.versao) +
           "</versao><release>" + std::to_string(s.release) + "</release><compilacao>" +
           std::to_string(s.compilacao) + "</compilacao><tipoatualizacao>A</tipoatualizacao></sistema>\n";
  }
  for (const Mirror& m : a.mirrors) {
    xml += "<servidor><enderecohttp>" + m.link + "</enderecohttp><horainicial>" + m.start +
           "</horainicial><horafinal>" + m.end + "</horafinal></servidor>\n";
  }
  xml += "</response>\n";
  return xml;
}

std::string RandomAnswerText() { return RandomHex(16); }

std::string RandomIndirectPart() { return RandomHex(9); }

std::string IndirectName(std::int32_t day, std::string_view random9) {
  char day6[16];
  // Zero-padded to six digits: day 1234 gives "001234".
  std::snprintf(day6, sizeof day6, "%06d", static_cast<int>(day));
  const std::string head = std::string(day6) + std::string(random9);
  // A 15-character head plus the 8-character tag makes the 23 characters ReadIndirectName
  // requires, when random9 has 9 characters.
  return head + Tag(head, day);
}

std::optional<IndirectRequest> ReadIndirectName(std::string_view name, std::int32_t today) {
  if (name.size() != 23) return std::nullopt;
  const std::string_view day6 = name.substr(0, 6);
  for (char c : day6) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // Only lowercase hex passes, the case RandomHex writes.
  if (!IsLowerHex(name.substr(6))) return std::nullopt;
  const std::int32_t day = std::atoi(std::string(day6).c_str());
  // With today 100, days 98 to 102 are accepted.
  if (day < today - 2 || day > today + 2) return std::nullopt;
  const std::string_view head = name.substr(0, 15);
  if (name.substr(15) != Tag(head, day)) return std::nullopt;
  // The answer carried is the whole head, day digits included, exactly as it was hashed into the
  // tag.
  return IndirectRequest{day, std::string(head)};
}

}  // namespace update_service
