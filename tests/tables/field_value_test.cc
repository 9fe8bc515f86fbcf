/*
 * Checks the text helpers fields rely on. Texts are cut and padded by UTF-8 characters rather than
 * bytes. Exact decimals are parsed to a canonical text and compared by value, and a comparison
 * folds the case of ASCII and accented letters.
 */
#include "tables/field_value.h"
#include "text/clip.h"

#include <gtest/gtest.h>

namespace tables {
namespace {

TEST(CortaTest, NeverCutsInsideAUtf8Character) {
  struct Case {
    std::string text;
    int max;
    std::string expected;
  };
  // The limit counts characters and a cut never splits one, so two characters of ação keep both
  // bytes of ç.
  const Case cases[] = {
      {"abc", 5, "abc"},
      {"abcdef", 3, "abc"},
      {"ação", 2, "aç"},            // ç is two bytes
      {"ação", 3, "açã"},
      {"€uro", 1, "€"},             // three-byte character
      {"😀x", 1, "😀"},             // four-byte character
      {"😀x", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text::Corta(c.text, static_cast<std::size_t>(c.max)), c.expected) << c.text << " / " << c.max;
  }
  EXPECT_EQ(CountCharacters("ação€😀"), 6);
}

TEST(PadCharactersTest, PadsByCharactersNotBytes) {
  // Padding only lengthens, so a longer text comes back uncut; Clip removes trailing blanks only.
  EXPECT_EQ(PadCharacters("açã", 5), "açã  ");
  EXPECT_EQ(PadCharacters("abcdef", 3), "abcdef");
  EXPECT_EQ(text::Clip("  a b  "), "  a b");
}

TEST(ParseDecimalTest, CanonicalTextOrRefusal) {
  struct Case {
    std::string text;
    int digits;
    int places;
    bool ok;
    std::string canonical;
  };
  // digits counts all digits and places those after the point, so 21 and 6 allow 15 before it. The
  // canonical text drops leading zeros and blanks, pads the places with zeros, and turns -0.00 and
  // empty text into 0.00.
  const Case cases[] = {
      {"123456789012345.123456", 21, 6, true, "123456789012345.123456"},
      {"-123456789012345.123456", 21, 6, true, "-123456789012345.123456"},
      {"0001.5", 15, 2, true, "1.50"},
      {" 12 ", 15, 2, true, "12.00"},
      {".5", 15, 2, true, "0.50"},
      {"-0.00", 15, 2, true, "0.00"},
      {"+7", 17, 0, true, "7"},
      {"", 15, 2, true, "0.00"},
      {"1.1234560", 21, 6, true, "1.123456"},   // trailing zeros are no extra places
      {"1234567890123456.1", 21, 6, false, ""}, // 16 digits before the point, 15 allowed
      {"1.1234567", 21, 6, false, ""},          // never rounded
      {"1,5", 15, 2, false, ""},
      {"1e5", 15, 2, false, ""},
      {"-", 15, 2, false, ""},
      {"1.2.3", 15, 2, false, ""},
  };
  for (const Case& c : cases) {
    std::string canonical;
    std::string why;
    EXPECT_EQ(ParseDecimal(c.text, c.digits, c.places, &canonical, &why), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(canonical, c.canonical) << c.text;
    } else {
      EXPECT_FALSE(why.empty()) << c.text;
    }
  }
}

TEST(CompareDecimalsTest, ComparesByValue) {
  EXPECT_LT(CompareDecimals("9.00", "10.00"), 0);
  EXPECT_LT(CompareDecimals("-10.00", "-9.00"), 0);
  EXPECT_LT(CompareDecimals("-0.01", "0.00"), 0);
  EXPECT_EQ(CompareDecimals("1.50", "1.5"), 0);
  EXPECT_EQ(CompareDecimals("0", "-0.00"), 0);
  EXPECT_GT(CompareDecimals("123456789012345.123457", "123456789012345.123456"), 0);
}

TEST(CompareWithoutCaseTest, FoldsAsciiAndAccentedLetters) {
  EXPECT_EQ(CompareWithoutCase("JOSÉ", "josé"), 0);
  EXPECT_EQ(CompareWithoutCase("AÇÃO", "ação"), 0);
  EXPECT_NE(CompareWithoutCase("JOSE", "josé"), 0);  // accents still count
  EXPECT_LT(CompareWithoutCase("abc", "ABD"), 0);
  // Trailing blanks are not ignored: ab sorts before AB followed by a blank.
  EXPECT_LT(CompareWithoutCase("ab", "AB "), 0);
  EXPECT_NE(CompareWithoutCase("×", "÷"), 0);  // signs, not letters, in the Latin range
}

}  // namespace
}  // namespace tables
