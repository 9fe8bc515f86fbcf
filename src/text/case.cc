#include "text/case.h"

#include "text/clip.h"

namespace text {
namespace {

// Shifts the case of ASCII and two-byte Latin-1 letters (U+00C0-U+00FE).
std::string ChangeCase(std::string_view texto, bool to_upper) {
  std::string out(texto);
  for (std::size_t i = 0; i < out.size();) {
    const std::size_t n = CharacterLength(out, i);
    auto& b = reinterpret_cast<unsigned char&>(out[i]);
    if (n == 1) {
      if (to_upper && b >= 'a' && b <= 'z') b -= 32;
      if (!to_upper && b >= 'A' && b <= 'Z') b += 32;
    } else if (n == 2 && b == 0xC3) {
      auto& b2 = reinterpret_cast<unsigned char&>(out[i + 1]);
      // U+00D7 and U+00F7 are the signs × and ÷; U+00DF (ß) and U+00FF (ÿ)
      // have no single-character partner in Latin-1.
      if (to_upper && b2 >= 0xA0 && b2 <= 0xBE && b2 != 0xB7) b2 -= 0x20;
      if (!to_upper && b2 >= 0x80 && b2 <= 0x9E && b2 != 0x97) b2 += 0x20;
    }
    i += n;
  }
  return out;
}

}  // namespace

std::string Minusculas(std::string_view texto) { return ChangeCase(texto, false); }
std::string Maiusculas(std::string_view texto) { return ChangeCase(texto, true); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && Minusculas(a) == Minusculas(b);
}

}  // namespace text
