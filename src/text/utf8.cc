/*
 * Decides whether bytes form well-formed UTF-8. Utf8CharacterLength checks one character from its
 * lead byte and the continuation bytes after it. IsUtf8 steps through a whole text by those
 * lengths.
 */
#include "text/utf8.h"

#include <cstdint>

namespace text {

std::size_t Utf8CharacterLength(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) return 1;
  std::size_t length;
  std::uint32_t code_point;
  // Leads 0xC0 and 0xC1 are left out because they could only give two-byte forms of values below
  // 0x80.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence that runs past the end of the text counts as malformed.
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // This rejects overlong three- and four-byte forms, surrogates and values past U+10FFFF; for
  // example, E0 80 80 decodes to 0 and is refused.
  if ((length == 3 && (code_point < 0x800 || (code_point >= 0xD800 && code_point <= 0xDFFF))) ||
      (length == 4 && (code_point < 0x10000 || code_point > 0x10FFFF))) {
    return 0;
  }
  return length;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8CharacterLength(text, i);
    // One malformed character makes the whole text fail, while an empty text passes.
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace text
