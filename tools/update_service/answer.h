// What the update service answers: the "<response>" text Skyfetch reads, and
// the name under which an indirect answer can be fetched again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update_service/config.h"
#include "update_service/releases.h"

namespace update_service {

// How much of a page Skyfetch reads: status line, headers and body; an
// answer longer than this loses its closing tag there.
inline constexpr std::size_t kPageLimit = 5000;
// The body that surely fits: our status line and headers take about 250
// bytes, a proxy on the way may add some.
inline constexpr std::size_t kBodyLimit = kPageLimit - 500;

struct Answer {
  std::string retcheck;                 // empty: the check code was refused
  std::string answer;                   // proven by answercheck
  std::vector<LatestVersion> systems;
  std::vector<Mirror> mirrors;
};

// The answer's text: "<response>" with retcheck, answer, answercheck, one
// "sistema" per system and one "servidor" per mirror. With an empty
// retcheck only "<response></response>": Skyfetch then refuses the answer
// as one the service did not answer.
std::string AnswerXml(const Answer& answer);

// A fresh random text for the answer element.
std::string RandomAnswerText();

// The 23-character name of an indirect answer. It carries everything the
// answer needs (the day whose check code was accepted and the answer text),
// so that any instance of the service can give the body again, and a tag
// that lets the service refuse names it never gave out (not a secret: it
// keeps out typing errors and guesses, not someone who knows the scheme).
std::string IndirectName(std::int32_t day, std::string_view random9);
// A random 9-hex-digit text for IndirectName.
std::string RandomIndirectPart();

struct IndirectRequest {
  std::int32_t day = 0;
  std::string answer;
};
// What an indirect name carries, when it is one IndirectName gave for a day
// within two days of today (a name stays good across midnight; an old one is
// refused).
std::optional<IndirectRequest> ReadIndirectName(std::string_view name, std::int32_t today);

}  // namespace update_service
