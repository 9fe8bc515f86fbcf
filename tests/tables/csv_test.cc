// CSV as RFC 4180 writes it, and the faults the reader names with their line.
#include <gtest/gtest.h>

#include <sstream>

#include "tables/csv.h"

namespace tables {
namespace {

// Each hard case of RFC 4180 appears once: a comma, doubled quotes, CR LF and a lone LF inside a
// field, blanks kept at the ends, and a field that is only a comma.
TEST(CsvTest, WhatIsWrittenReadsBackFieldForField) {
  const std::vector<std::vector<std::string>> registros = {
      {"CHAVE", "NOME", "OBS"},
      {"1", "Conceição, Ltda", "diz \"olá\""},
      {"2", "", "linha 1\r\nlinha 2\nlinha 3"},
      {"3", " espaços ", ","},
  };
  std::string texto;
  for (const auto& r : registros) texto += LinhaCsv(r);
  // A field holding a comma or a quote is quoted and each quote inside it doubled; every line ends
  // in CR LF.
  EXPECT_EQ(LinhaCsv(registros[1]), "1,\"Conceição, Ltda\",\"diz \"\"olá\"\"\"\r\n");

  std::istringstream entrada(texto);
  LeitorCsv leitor(entrada);
  std::vector<std::string> campos;
  std::vector<long> linhas;
  for (const auto& esperado : registros) {
    ASSERT_TRUE(leitor.Proximo(&campos)) << leitor.erro();
    EXPECT_EQ(campos, esperado);
    // linha() gives the line on which the record just read began.
    linhas.push_back(leitor.linha());
  }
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
  // Each text has a good header, so the first record reads and the fault comes on the second.
  for (const Caso& c : casos) {
    std::istringstream entrada(c.texto);
    LeitorCsv leitor(entrada);
    std::vector<std::string> campos;
    ASSERT_TRUE(leitor.Proximo(&campos));
    EXPECT_FALSE(leitor.Proximo(&campos)) << c.texto;
    EXPECT_NE(leitor.erro().find(c.trecho), std::string::npos) << leitor.erro();
  }
}

// A text without line ends (or one that never ends) stops at a limit with an
// error instead of being read into memory whole.
TEST(CsvTest, ARecordOrATextOverItsLimitIsAnError) {
  // With 16 bytes per record and 64 in all: 40 bytes with no line end break the record limit. The
  // 5-byte header and 100 empty lines reach 105 bytes. Twenty 5-byte records of 1,2 allow 12 (60
  // bytes) before the 13th passes 64.
  LimitesCsv limites;
  limites.bytes_por_registro = 16;
  limites.bytes_no_total = 64;
  struct Caso {
    std::string texto;
    int bons;  // records read before the fault
    const char* trecho;
  };
  const Caso casos[] = {
      {"A,B\r\n" + std::string(40, 'x'), 1, "linha 2: registro com mais de 16 bytes"},
      {"A,B\r\n\"" + std::string(40, 'x') + "\"\r\n", 1, "registro com mais de 16 bytes"},
      {std::string(20, '\0'), 0, "linha 1: registro com mais de 16 bytes"},
      {"A,B\r\n" + std::string(100, '\n'), 1, "o CSV passa de 64 bytes"},
      {[] {
         std::string texto;
         for (int i = 0; i < 20; ++i) texto += "1,2\r\n";
         return texto;
       }(),
       12, "o CSV passa de 64 bytes"},
  };
  for (const Caso& c : casos) {
    std::istringstream entrada(c.texto);
    LeitorCsv leitor(entrada, limites);
    std::vector<std::string> campos;
    for (int i = 0; i < c.bons; ++i) ASSERT_TRUE(leitor.Proximo(&campos)) << c.trecho << ": " << i;
    EXPECT_FALSE(leitor.Proximo(&campos)) << c.trecho;
    EXPECT_NE(leitor.erro().find(c.trecho), std::string::npos) << leitor.erro();
  }
  // Up to the limits everything is read.
  std::istringstream entrada("A,B\r\n" + std::string(11, 'x') + "\r\n");
  // 11 bytes of data, 13 with the line end, stay under 16, and the whole text of 18 bytes stays
  // under 64.
  LeitorCsv leitor(entrada, limites);
  std::vector<std::string> campos;
  ASSERT_TRUE(leitor.Proximo(&campos));
  ASSERT_TRUE(leitor.Proximo(&campos)) << leitor.erro();
  EXPECT_EQ(campos, (std::vector<std::string>{std::string(11, 'x')}));
  EXPECT_FALSE(leitor.Proximo(&campos));
  EXPECT_TRUE(leitor.erro().empty()) << leitor.erro();
}

}  // namespace
}  // namespace tables
