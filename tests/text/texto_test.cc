/*
 * Tests the text helpers by calling them on literal inputs and comparing exact strings, so the
 * expected values pin behaviour down byte for byte. LimpaTexto is checked letter by letter against
 * its replacement table, then under each combination of its two options, then on bytes that are
 * not valid UTF-8. The other tests cover keeping only digits, case changes and case-insensitive
 * comparison, cutting and quoting by characters rather than bytes, and three ways of removing
 * blanks.
 */
#include <gtest/gtest.h>

#include <string>

#include "text/case.h"
#include "text/clip.h"
#include "text/limpa_texto.h"

namespace text {
namespace {

TEST(LimpaTextoTest, ReplacementTableCharacterByCharacter) {
  // Each accented vowel in the table becomes one ASCII letter, so the ten UTF-8 bytes of "áàâãä"
  // come out as the five bytes "aaaaa".
  EXPECT_EQ(LimpaTexto("áàâãäéêíîóõôúûü", false, false), "aaaaaeeiiooouuu");
  EXPECT_EQ(LimpaTexto("ÁÀÂÃÄÉÊÍÎÓÕÔÚÛÜ", false, false), "AAAAAEEIIOOOUUU");
  // Besides letters, the table maps º to "." and & to "e"; the next line shows both inside a
  // sentence.
  EXPECT_EQ(LimpaTexto("çÇº&", false, false), "cC.e");
  EXPECT_EQ(LimpaTexto("Rua nº 5 & Cia", false, false), "Rua n. 5 e Cia");
  // Letters outside the table stay as they are, whole.
  EXPECT_EQ(LimpaTexto("èñÿ", false, false), "èñÿ");
}

TEST(LimpaTextoTest, Options) {
  // The two flags are LimpaTexto's second and third arguments: especiais removes symbols and
  // parenteses removes round brackets.
  struct Caso {
    const char* texto;
    bool especiais;
    bool parenteses;
    const char* esperado;
  };
  // The & to "e" replacement happens whatever the flags are, while # and the brackets go only
  // under their own flag. @ - _ and . survive even with both flags on. Trailing blanks are removed
  // but leading ones kept, and "(!)" with both flags on leaves nothing.
  const Caso casos[] = {
      {"Ação & Cia (Matriz) #1", true, true, "Acao e Cia Matriz 1"},
      {"Ação & Cia (Matriz) #1", true, false, "Acao e Cia (Matriz) 1"},
      {"Ação & Cia (Matriz) #1", false, true, "Acao e Cia Matriz #1"},
      {"Ação & Cia (Matriz) #1", false, false, "Acao e Cia (Matriz) #1"},
      {"a%b#c<d>e{f}g=h+i*j$k!l", true, false, "abcdefghijkl"},
      {"a%b#c<d>e{f}g=h+i*j$k!l", false, false, "a%b#c<d>e{f}g=h+i*j$k!l"},
      {"nome@pc-1_2.x", true, true, "nome@pc-1_2.x"},
      {"  lead and trail   ", true, true, "  lead and trail"},
      {"(!)", true, true, ""},
      {"", true, true, ""},
  };
  for (const auto& c : casos) {
    // Streaming the input after the check names which row failed, since every row runs in one
    // loop.
    EXPECT_EQ(LimpaTexto(c.texto, c.especiais, c.parenteses), c.esperado) << c.texto;
  }
}

TEST(LimpaTextoTest, InvalidUtf8BytesPassThrough) {
  // A Windows-1252 "ç" (0xE7) alone is not UTF-8: kept, nothing else eaten.
  EXPECT_EQ(LimpaTexto("a\xE7o!", true, true), "a\xE7o");
  // A UTF-8 lead byte cut off at the end of the input is kept as it is rather than dropped.
  EXPECT_EQ(LimpaTexto("fim\xC3", true, true), "fim\xC3");
}

TEST(TextoTest, DigitsCaseAndCut) {
  EXPECT_EQ(SoNumeros("11.222.333/0001-81"), "11222333000181");
  EXPECT_EQ(SoNumeros("abc"), "");
  // Maiusculas changes the accented Portuguese letters (ç, ã, é) but leaves ÿ, × and digits alone;
  // Minusculas does the same in reverse.
  EXPECT_EQ(Maiusculas("açãoÿ×é1"), "AÇÃOÿ×É1");
  EXPECT_EQ(Minusculas("AÇÃO÷É1"), "ação÷é1");
  // Corta counts characters, not bytes: "ñandú" cut to 4 gives "ñand", which is five bytes because
  // ñ takes two.
  EXPECT_EQ(Corta("ñandú", 4), "ñand");
  // A limit larger than the text returns it unchanged.
  EXPECT_EQ(Corta("ab", 5), "ab");
  EXPECT_TRUE(EqualsIgnoreCase("Ação.TPS", "aÇÃo.tps"));
  // The comparison folds case only; it does not strip accents, so "acao" and "ação" differ.
  EXPECT_FALSE(EqualsIgnoreCase("acao", "ação"));
}

// Quoted puts the text in double quotes and, past maximo characters, cuts there and adds "…"
// inside the closing quote. Exactly 80 characters get no ellipsis and 81 do. "ção-ção" at 3 keeps
// the whole "ção", six bytes, and invalid bytes count one character each.
TEST(TextoTest, QuotedInputIsCutAfterItsCharactersNeverInsideALetter) {
  const struct {
    std::string texto;
    std::size_t maximo;
    std::string citado;
  } casos[] = {
      {"", 80, "\"\""},
      {std::string(80, 'a'), 80, "\"" + std::string(80, 'a') + "\""},
      {std::string(81, 'a'), 80, "\"" + std::string(80, 'a') + "…\""},
      {"ção-ção", 3, "\"ção…\""},
      {"\xff\xfe\xfd", 2, "\"\xff\xfe…\""},
  };
  for (const auto& c : casos) EXPECT_EQ(Quoted(c.texto, c.maximo), c.citado) << c.texto;
}

TEST(TextoTest, ClipRemovesFieldPaddingAparaRemovesTypedBlanks) {
  // Clip drops only trailing spaces, keeping the leading one and the inner ones.
  EXPECT_EQ(Clip(" a b  "), " a b");
  EXPECT_EQ(Clip("a\t"), "a\t");  // a tab is data, not padding
  // Apara removes spaces and tabs from both ends; TiraInicio removes leading blanks, CR and LF
  // included, and keeps trailing ones.
  EXPECT_EQ(Apara(" \ta b\t "), "a b");
  EXPECT_EQ(TiraInicio("\r\n  a "), "a ");
}

}  // namespace
}  // namespace text
