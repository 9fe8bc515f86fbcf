// Conversions and checks of field values: UTF-8 text cut and padded by
// characters, exact decimals kept as canonical text, integer parsing, and the
// comparisons that the keys use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tables {

// Number of UTF-8 characters (bytes that do not continue a character).
int CountCharacters(std::string_view text);

// text followed by blanks up to width characters (text is not cut).
std::string PadCharacters(std::string_view text, int width);

// Parses a decimal number ("-12.5", " 3 ", "0.120") for a DECIMAL(digits,
// places) field into its canonical text: optional "-", the integer part
// without leading zeros, and, when places > 0, "." and exactly places digits
// ("-12.50"). Zero is never negative. More integer digits than
// digits - places, or non-zero digits beyond places, are refused (false and
// *why says what is wrong): the value is never rounded.
bool ParseDecimal(std::string_view text, int digits, int places, std::string* canonical,
                  std::string* why);

// Canonical text of zero with places decimals ("0", "0.00").
std::string DecimalZero(int places);

// Compares two decimal texts by value: negative, 0 or positive.
int CompareDecimals(std::string_view a, std::string_view b);

// Parses a whole decimal integer with optional sign and surrounding blanks.
bool ParseInteger(std::string_view text, std::int64_t* value);

// Compares two UTF-8 texts without regard to letter case: ASCII letters and the
// accented Latin letters (À..Þ / à..þ) compare equal to their other case.
// Invalid bytes compare as themselves.
int CompareWithoutCase(std::string_view a, std::string_view b);

}  // namespace tables
