// CSV as RFC 4180 writes it, and the faults the reader names with their line.
#include <gtest/gtest.h>

#include <sstream>

#include "tpsfix/csv.h"

namespace tpsfix {
namespace {

// Records are written with LinhaCsv, joined and read back with LeitorCsv. The rows cover a comma
// inside a field, embedded quotes, an empty field, line breaks inside a field, blanks kept at both
// ends, and a field that is only a comma.
TEST(CsvTest, WhatIsWrittenReadsBackFieldForField) {
  const std::vector<std::vector<std::string>> registros = {
      {"CHAVE", "NOME", "OBS"},
      {"1", "Conceição, Ltda", "diz \"olá\""},
      {"2", "", "linha 1\r\nlinha 2\nlinha 3"},
      {"3", " espaços ", ","},
  };
  std::string texto;
  for (const auto& r : registros) texto += LinhaCsv(r);
  // A field with a comma or quotes is quoted, inner quotes are doubled, plain fields stay bare,
  // and the record ends in CRLF.
  EXPECT_EQ(LinhaCsv(registros[1]), "1,\"Conceição, Ltda\",\"diz \"\"olá\"\"\"\r\n");

  std::istringstream entrada(texto);
  LeitorCsv leitor(entrada);
  std::vector<std::string> campos;
  std::vector<long> linhas;
  for (const auto& esperado : registros) {
    // On failure, erro() explains why the record did not read.
    ASSERT_TRUE(leitor.Proximo(&campos)) << leitor.erro();
    EXPECT_EQ(campos, esperado);
    // linha() after Proximo gives the line on which the record just read began.
    linhas.push_back(leitor.linha());
  }
  // At the end of input Proximo returns false with an empty erro(), which tells a clean end apart
  // from a fault.
  EXPECT_FALSE(leitor.Proximo(&campos));
  EXPECT_TRUE(leitor.erro().empty());
  // The third record spans three lines: the fourth begins on line 6.
  EXPECT_EQ(linhas, (std::vector<long>{1, 2, 3, 6}));
}

TEST(CsvTest, TakesLineFeedsAloneAByteOrderMarkAndSkipsEmptyLines) {
  std::istringstream entrada("\xEF\xBB\xBF" "A,B\n\n1,2\n3,\n");
  LeitorCsv leitor(entrada);
  std::vector<std::string> campos;
  ASSERT_TRUE(leitor.Proximo(&campos));
  EXPECT_EQ(campos, (std::vector<std::string>{"A", "B"}));
  ASSERT_TRUE(leitor.Proximo(&campos));
  EXPECT_EQ(campos, (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(leitor.linha(), 3);
  ASSERT_TRUE(leitor.Proximo(&campos));
  EXPECT_EQ(campos, (std::vector<std::string>{"3", ""}));
  EXPECT_FALSE(leitor.Proximo(&campos));
}

TEST(CsvTest, MalformedTextIsAnErrorWithItsLine) {
  struct Caso {
    const char* texto;
    const char* trecho;
  };
  const Caso casos[] = {
      {"A,B\r\n1,\"sem fim\r\n2,3\r\n", "sem as aspas finais"},
      {"A,B\r\n1,ab\"c\r\n", "linha 2: aspas no meio"},
      {"A,B\r\n1,\"ab\"c\r\n", "linha 2: texto depois das aspas"},
  };
  for (const Caso& c : casos) {
    std::istringstream entrada(c.texto);
    LeitorCsv leitor(entrada);
    std::vector<std::string> campos;
    // The header reads fine in every case, so the fault is always met on the second record.
    ASSERT_TRUE(leitor.Proximo(&campos));
    EXPECT_FALSE(leitor.Proximo(&campos)) << c.texto;
    // The unterminated quote is checked only by its wording, because it runs to the end of the
    // input rather than stopping on one line.
    EXPECT_NE(leitor.erro().find(c.trecho), std::string::npos) << leitor.erro();
  }
}

}  // namespace
}  // namespace tpsfix
