/*
 * Lowers letters in UTF-8 text byte by byte: ASCII capitals, and the two-byte Latin-1 capitals
 * whose lead byte is 0xC3.
 */
#include "platform/text_case.h"

namespace platform {

std::string FoldCase(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'A' && c <= 'Z') {
      out[i] = static_cast<char>(c - 'A' + 'a');
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00C0..U+00DE (except U+00D7, the multiplication sign) fold by 0x20.
      const unsigned char next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
      // The second byte is skipped whether or not it changed, so it is never read as a lead byte:
      // "É" (C3 89) becomes "é" (C3 A9).
      ++i;
    }
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Folding keeps the byte length, so texts of unequal size are rejected before anything is
  // folded.
  return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

}  // namespace platform
