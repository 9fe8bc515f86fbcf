/*
 * Writes each byte as two lower-case hex digits by indexing the digit table with its high and low
 * four bits, so byte 0xA5 becomes "a5".
 */
#include "text/hex.h"

namespace text {

std::string HexLower(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0x0F];
  }
  return out;
}

}  // namespace text
