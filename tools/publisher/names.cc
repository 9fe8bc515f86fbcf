/*
 * Checks the texts that end up in a published version: its label, its version numbers and each
 * file or folder name. All the checks are purely character-level rules, with fixed length limits
 * for labels and names. ParseVersion splits the text at dots and accepts exactly three plain
 * decimal numbers. PublishableName combines an allowed character set with a check that rejects
 * Windows device names.
 */
#include "publisher/names.h"

#include <array>

#include "publisher/textos.h"
#include "text/case.h"

namespace publisher {

namespace {

constexpr std::size_t kLabelLimit = 21;   // the label's field in Skyfetch
constexpr std::size_t kNameLimit = 200;   // a component name's field in Skyfetch

bool AsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Only the part before the first dot is compared, upper-cased: "nul.txt" and "Com3.log" are
// devices, while "COM0" and "COM10" are not.
bool IsDeviceName(std::string_view name) {
  const std::string base = text::Maiusculas(name.substr(0, name.find('.')));
  static constexpr std::array<const char*, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (const char* device : kPlain) {
    if (base == device) return true;
  }
  return base.size() == 4 && (base.rfind("COM", 0) == 0 || base.rfind("LPT", 0) == 0) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace

std::string Version::Text() const {
  return std::to_string(versao) + "." + std::to_string(release) + "." + std::to_string(compilacao);
}

platform::Status CheckLabel(std::string_view label) {
  bool valid = !label.empty() && label.size() <= kLabelLimit;
  for (char c : label) {
    // Upper-case letters are refused, not folded.
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) valid = false;
  }
  if (valid) return platform::Status::Ok();
  return platform::Status(platform::kInvalidParameter,
                          textos::kRotuloInvalido + std::string(label));
}

platform::StatusOr<Version> ParseVersion(std::string_view text) {
  int numbers[3] = {};
  std::size_t part = 0;
  std::size_t start = 0;
  bool valid = true;
  // i runs one past the end so that the end of the text closes the last number just as a dot does.
  for (std::size_t i = 0; i <= text.size() && valid; ++i) {
    if (i < text.size() && text[i] != '.') continue;
    const std::string_view digits = text.substr(start, i - start);
    // One to three digits with no leading zero: "0" passes, "01" does not, and a fourth part fails
    // because part is already 3.
    valid = part < 3 && !digits.empty() && digits.size() <= 3 &&
            (digits.size() == 1 || digits[0] != '0');
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') valid = false;
      // n is also computed over non-digits, but valid is already false by then, so that n is never
      // stored.
      n = n * 10 + (c - '0');
    }
    // "256" fails here; "255" is the largest accepted.
    if (valid && n > 255) valid = false;
    if (valid) numbers[part++] = n;
    start = i + 1;
  }
  // Fewer than three parts, as in "1.2", ends with part at 2 and is refused.
  if (!valid || part != 3) {
    return platform::Status(platform::kInvalidParameter,
                            textos::kVersaoInvalida + std::string(text));
  }
  return Version{numbers[0], numbers[1], numbers[2]};
}

bool PublishableName(std::string_view name) {
  // A trailing dot is refused on its own, beyond the character set.
  if (name.empty() || name.size() > kNameLimit || name.back() == '.') return false;
  for (char c : name) {
    if (!AsciiLetterOrDigit(c) && c != '.' && c != '_' && c != '-' && c != '(' && c != ')' &&
        c != '~' && c != '@') {
      return false;
    }
  }
  return !IsDeviceName(name);
}

}  // namespace publisher
