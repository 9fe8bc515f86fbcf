/*
 * Handles UTF-8 character counting and padding, exact decimal text, integer parsing and case-blind
 * comparison for field values. Decimal work goes through SplitDecimal, which strips the sign,
 * leading integer zeros and trailing fraction zeros into DecimalParts. ParseDecimal checks those
 * parts against a field's digits and places to build canonical text, and CompareDecimals orders
 * texts by sign and then by CompareMagnitudes. CompareWithoutCase walks both texts byte by byte
 * for ASCII and through NextCodePoint and FoldCase otherwise.
 */
#include "tables/field_value.h"

#include <algorithm>
#include <charconv>

#include "text/clip.h"

namespace tables {
namespace {

// CountCharacters skips only bytes of the form 10xxxxxx, so a stray continuation byte adds nothing
// to the count.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Decodes the character at text[*pos] and advances *pos. Malformed sequences
// give their first byte as the character.
std::uint32_t NextCodePoint(std::string_view text, std::size_t* pos) {
  // *pos must be below text.size(). Lead bytes 0xC2..0xF4 open a 2-, 3- or 4-byte sequence, and
  // any other byte is returned alone. For "é" (C3 A9) the result is (0x03 << 6) | 0x29 = 0xE9.
  const auto lead = static_cast<unsigned char>(text[*pos]);
  int length = 1;
  std::uint32_t code = lead;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  }
  if (length > 1) {
    // A sequence cut short by the end of text, or holding a byte that does not continue it, falls
    // back to the lead byte alone, so the next call resumes right after the lead.
    if (*pos + length > text.size()) length = 1;
    for (int i = 1; i < length; ++i) {
      if (!IsContinuation(static_cast<unsigned char>(text[*pos + i]))) {
        length = 1;
        break;
      }
    }
    if (length == 1) {
      code = lead;
    } else {
      for (int i = 1; i < length; ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[*pos + i]) & 0x3F);
      }
    }
  }
  *pos += length;
  return code;
}

std::uint32_t FoldCase(std::uint32_t code) {
  if (code >= 'A' && code <= 'Z') return code + 32;
  // Latin-1 capitals move 32 up to their small letters, e.g. 0xC9 to 0xE9; 0xD7 lies in the range
  // but is left as it is.
  if (code >= 0xC0 && code <= 0xDE && code != 0xD7) return code + 32;
  return code;
}

struct DecimalParts {
  bool negative = false;
  std::string_view integer;   // without leading zeros
  std::string_view fraction;  // without trailing zeros
};

// Splits a decimal text; false when it is not one.
bool SplitDecimal(std::string_view text, DecimalParts* parts) {
  // "-007.50" gives negative, integer "7" and fraction "5". A "." or a sign alone leaves both
  // parts empty and is refused.
  text = text::Apara(text);
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    parts->negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string_view integer = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (integer.empty() && fraction.empty()) return false;
  for (char c : integer) {
    if (c < '0' || c > '9') return false;
  }
  for (char c : fraction) {
    if (c < '0' || c > '9') return false;
  }
  while (!integer.empty() && integer.front() == '0') integer.remove_prefix(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
  parts->integer = integer;
  parts->fraction = fraction;
  // Both parts empty after stripping means zero ("-0.00"), made non-negative so that -0 and 0
  // compare and print alike.
  if (integer.empty() && fraction.empty()) parts->negative = false;
  return true;
}

int CompareMagnitudes(const DecimalParts& a, const DecimalParts& b) {
  // Leading zeros are gone, so the longer integer part is the larger magnitude, and equal lengths
  // compare digit by digit. Fractions are padded with '0': 12.5 against 12.49 meets '5' against
  // '4' and gives 1.
  if (a.integer.size() != b.integer.size()) return a.integer.size() < b.integer.size() ? -1 : 1;
  if (int c = a.integer.compare(b.integer); c != 0) return c < 0 ? -1 : 1;
  const std::size_t length = std::max(a.fraction.size(), b.fraction.size());
  for (std::size_t i = 0; i < length; ++i) {
    const char x = i < a.fraction.size() ? a.fraction[i] : '0';
    const char y = i < b.fraction.size() ? b.fraction[i] : '0';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace

int CountCharacters(std::string_view text) {
  int count = 0;
  for (char c : text) {
    if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

// Width counts characters, not bytes: "Açú" (5 bytes, 3 characters) padded to 5 gets two blanks. A
// text already at or over width is returned unchanged.
std::string PadCharacters(std::string_view text, int width) {
  std::string padded(text);
  const int count = CountCharacters(text);
  if (count < width) padded.append(static_cast<std::size_t>(width - count), ' ');
  return padded;
}

bool ParseDecimal(std::string_view text, int digits, int places, std::string* canonical,
                  std::string* why) {
  DecimalParts parts;
  if (text::Apara(text).empty()) {
    *canonical = DecimalZero(places);
    return true;
  }
  if (!SplitDecimal(text, &parts)) {
    *why = text::Quoted(text) + " is not a decimal number";
    return false;
  }
  // The integer part is bounded by digits - places. For DECIMAL(5,2), "123.4" becomes "123.40"
  // while "1234" and "1.234" are refused; "0.120" fits because its trailing zero was stripped.
  if (static_cast<int>(parts.integer.size()) > digits - places) {
    *why = text::Quoted(text) + " has more than " + std::to_string(digits - places) +
           " digits before the decimal point";
    return false;
  }
  if (static_cast<int>(parts.fraction.size()) > places) {
    *why = text::Quoted(text) + " has more than " + std::to_string(places) +
           " digits after the decimal point";
    return false;
  }
  std::string result;
  if (parts.negative) result += '-';
  result += parts.integer.empty() ? std::string_view("0") : parts.integer;
  if (places > 0) {
    result += '.';
    result += parts.fraction;
    result.append(static_cast<std::size_t>(places) - parts.fraction.size(), '0');
  }
  *canonical = std::move(result);
  return true;
}

std::string DecimalZero(int places) {
  return places > 0 ? "0." + std::string(static_cast<std::size_t>(places), '0') : "0";
}

int CompareDecimals(std::string_view a, std::string_view b) {
  DecimalParts x, y;
  const bool x_ok = SplitDecimal(a, &x);
  const bool y_ok = SplitDecimal(b, &y);
  // Texts that are no number (only a damaged file holds them) sort first, by bytes.
  if (!x_ok || !y_ok) {
    if (x_ok != y_ok) return x_ok ? 1 : -1;
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  // Zero is never negative, so a sign difference decides alone. For two negatives the magnitude
  // order is reversed: -3 against -12 gives magnitude -1, returned as 1.
  if (x.negative != y.negative) return x.negative ? -1 : 1;
  const int magnitude = CompareMagnitudes(x, y);
  return x.negative ? -magnitude : magnitude;
}

bool ParseInteger(std::string_view text, std::int64_t* value) {
  text = text::Apara(text);
  // std::from_chars takes a leading '-' but not '+'. The whole text must be consumed, and a value
  // outside int64 fails with an error code, so both cases give false.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, *value);
  return ec == std::errc() && ptr == end;
}

int CompareWithoutCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // ASCII, by far the most common, one byte a character: what the key
    // builds compare most.
    const auto byte_a = static_cast<unsigned char>(a[i]);
    const auto byte_b = static_cast<unsigned char>(b[j]);
    if (byte_a < 0x80 && byte_b < 0x80) {
      ++i;
      ++j;
      if (byte_a == byte_b) continue;
      const std::uint32_t x = FoldCase(byte_a);
      const std::uint32_t y = FoldCase(byte_b);
      if (x != y) return x < y ? -1 : 1;
      continue;
    }
    const std::uint32_t x = FoldCase(NextCodePoint(a, &i));
    const std::uint32_t y = FoldCase(NextCodePoint(b, &j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace tables
