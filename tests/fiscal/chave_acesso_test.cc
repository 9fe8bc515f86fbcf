/*
 * Tests the reading of 44-character access keys by position: two state digits, year and month,
 * fourteen issuer digits, model, series, number, emission type, code and check digit, with model
 * 59 laid out differently. Field lookups go by name, aliases included, and report an unknown name
 * through ok() and erro. Short, blank, prefixed or lettered keys must give partial or blank fields
 * instead of an error. The remaining tests cover the check digit, whole-key validity, issuer
 * number validation and formatting, and the state code table that the fields rely on.
 */
#include "fiscal/chave_acesso.h"

#include <gtest/gtest.h>

#include <string>


namespace fiscal {
namespace {

// A real NF-e key: RJ, March 2015, CNPJ 08370779000149, model 55, series 001,
// number 000110093, emission type 1, code 00241077, check digit 5.
constexpr const char* kChaveReal = "33150308370779000149550010001100931002410775";

// Fails the current test when the name is refused and returns only the value, so cases read as
// plain comparisons.
std::string Campo(std::string_view nome, std::string_view chave) {
  const CampoChave r = CampoChaveAcesso(nome, chave);
  EXPECT_TRUE(r.ok()) << nome << ": " << r.erro;
  return r.valor;
}

struct CasoCampo {
  const char* nome;
  const char* esperado;
};

TEST(CampoChaveAcessoTest, RealKeyFieldByField) {
  // Series 001 comes back as 1 with its leading zeros dropped, while number and code keep theirs.
  // emissao is a day number for the key's year and month. Accented and plain spellings and several
  // aliases give the same field.
  const CasoCampo casos[] = {
      {"ano", "2015"},
      {"mes", "03"},
      {"mês", "03"},
      {"emissao", "78225"},
      {"emissão", "78225"},
      {"mes/ano", "03/2015"},
      {"mês/ano", "03/2015"},
      {"cnpj", "08370779000149"},
      {"cnpj_sem_formatacao", "08370779000149"},
      {"cnpj_formatado", "08.370.779/0001-49"},
      {"nf", "000110093"},
      {"nnf", "000110093"},
      {"numero", "000110093"},
      {"número", "000110093"},
      {"nro", "000110093"},
      {"tpemis", "1"},
      {"mod", "55"},
      {"modelo", "55"},
      {"serie", "1"},
      {"série", "1"},
      {"tipodocumento", "NF-e"},
      {"tipo", "NF-e"},
      {"tipo documento", "NF-e"},
      {"uf", "RJ"},
      {"codigo", "00241077"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Campo(c.nome, kChaveReal), c.esperado) << c.nome;
  }
}

TEST(CampoChaveAcessoTest, FieldNamesIgnoreCaseBlanksAndAccentCase) {
  // Names match after blanks and tabs around them are trimmed, with no regard to case, accented
  // capitals included.
  for (const char* nome : {"SERIE", "Série", "SÉRIE", "  serie  ", "\tSerie"}) {
    EXPECT_EQ(Campo(nome, kChaveReal), "1") << nome;
  }
  EXPECT_EQ(Campo("MÊS/ANO", kChaveReal), "03/2015");
  EXPECT_EQ(Campo("tpEmis", kChaveReal), "1");
  EXPECT_EQ(Campo("NÚMERO", kChaveReal), "000110093");
}

TEST(CampoChaveAcessoTest, XmlPrefixGivesTheSameFields) {
  // A leading *xml- in either case and trailing blanks are dropped before the fields are read.
  const std::string prefixadas[] = {
      std::string("*xml-") + kChaveReal,
      std::string("*XML-") + kChaveReal + "   ",
      std::string(kChaveReal) + "  ",
  };
  for (const std::string& chave : prefixadas) {
    for (const char* nome : {"ano", "mes", "cnpj", "nf", "serie", "uf", "codigo", "tpemis"}) {
      EXPECT_EQ(Campo(nome, chave), Campo(nome, kChaveReal)) << chave << " " << nome;
    }
  }
}

TEST(CampoChaveAcessoTest, OctoberTwoDigitMonthAndYear) {
  // Year digits 19 read as 2019 and month 10 as two digits; state code 43 is RS.
  const std::string chave = "43191011222333000181550010000000011000000015";
  EXPECT_EQ(Campo("ano", chave), "2019");
  EXPECT_EQ(Campo("mes", chave), "10");
  EXPECT_EQ(Campo("mes/ano", chave), "10/2019");
  EXPECT_EQ(Campo("uf", chave), "RS");
  EXPECT_EQ(Campo("cnpj_formatado", chave), "11.222.333/0001-81");
}

TEST(CampoChaveAcessoTest, CpfIssuerFallsBackToTheLastElevenDigits) {
  // 00012345678909 is not a valid CNPJ; its last 11 digits are a valid CPF.
  const std::string chave = "35150300012345678909550010001100931002410775";
  // Unformatted, the CPF shows its 11 digits; formatted, it takes the CPF mask.
  EXPECT_EQ(Campo("cnpj", chave), "12345678909");
  EXPECT_EQ(Campo("cnpj_sem_formatacao", chave), "12345678909");
  EXPECT_EQ(Campo("cnpj_formatado", chave), "123.456.789-09");
  EXPECT_EQ(Campo("uf", chave), "SP");
}

TEST(CampoChaveAcessoTest, ValidCnpjStartingWithZerosIsKept) {
  // 00000000000191 is a valid CNPJ that starts with "000": no CPF fallback.
  const std::string chave = "35150300000000000191550010001100931002410775";
  ASSERT_TRUE(CnpjValido("00000000000191"));
  EXPECT_EQ(Campo("cnpj", chave), "00000000000191");
  EXPECT_EQ(Campo("cnpj_formatado", chave), "00.000.000/0001-91");
}

TEST(CampoChaveAcessoTest, Model59UsesItsOwnLayout) {
  // 23-31 equipment serial, 32-37 number, 38-43 code.
  const std::string chave = "35191011222333000181" "59" "230000001" "123456" "654321" "7";
  // Concatenated literals make 44 characters. Series and emission type are not read from where
  // other models keep them: those positions would give 230 and 4, yet the results are 0 and 1.
  ASSERT_EQ(chave.size(), 44u);
  EXPECT_EQ(Campo("serie", chave), "0");
  EXPECT_EQ(Campo("tpemis", chave), "1");
  EXPECT_EQ(Campo("nf", chave), "123456");
  EXPECT_EQ(Campo("codigo", chave), "654321");
  EXPECT_EQ(Campo("tipodocumento", chave), "CF-e");
  EXPECT_EQ(Campo("modelo", chave), "59");
}

TEST(CampoChaveAcessoTest, DocumentTypeByModel) {
  const CasoCampo casos[] = {
      {"55", "NF-e"}, {"57", "CT-e"}, {"67", "CT-e OS"}, {"58", "MDF-e"},
      {"59", "CF-e"}, {"65", "NFC-e"}, {"56", ""}, {"99", ""},
  };
  for (const auto& c : casos) {
    std::string chave = kChaveReal;
    // Characters 20 and 21 hold the model, so replacing them tries each model on an otherwise real
    // key. Models with no document type give an empty text.
    chave.replace(20, 2, c.nome);
    EXPECT_EQ(Campo("tipodocumento", chave), c.esperado) << c.nome;
  }
}

TEST(CampoChaveAcessoTest, UnknownStateCodeGivesTwoBlanks) {
  // kChaveReal + 2 skips the real state code, so only the first two digits change. 34 lies between
  // known codes and is refused just like 99.
  EXPECT_EQ(Campo("uf", std::string("99") + (kChaveReal + 2)), "  ");
  EXPECT_EQ(Campo("uf", std::string("34") + (kChaveReal + 2)), "  ");
}

TEST(CampoChaveAcessoTest, BlankKeyGivesBlankFields) {
  // An empty key and a key of blanks give empty fields and no error.
  for (const char* chave : {"", "    "}) {
    for (const char* nome : {"ano", "mes", "emissao", "cnpj", "serie", "uf", "tipo"}) {
      EXPECT_EQ(Campo(nome, chave), "") << nome;
    }
  }
}

TEST(CampoChaveAcessoTest, ShortKeysGivePartialFieldsWithoutError) {
  // Every prefix of the real key: no crash, and what is there is read.
  const std::string real = kChaveReal;
  const char* nomes[] = {"ano", "mes", "emissao", "mes/ano", "cnpj", "cnpj_formatado", "nf",
                         "tpemis", "mod", "serie", "tipo", "uf", "codigo"};
  // Every length from 1 to 43 must read without error.
  for (std::size_t n = 1; n < real.size(); ++n) {
    for (const char* nome : nomes) {
      const CampoChave r = CampoChaveAcesso(nome, real.substr(0, n));
      EXPECT_TRUE(r.ok()) << n << " " << nome;
    }
  }
  const std::string curta = real.substr(0, 12);  // up to the middle of the CNPJ
  EXPECT_EQ(Campo("ano", curta), "2015");
  EXPECT_EQ(Campo("emissao", curta), "78225");
  // Characters 6 to 11 are the part of the issuer present.
  EXPECT_EQ(Campo("cnpj", curta), "083707");
  // Fields whose positions are wholly missing come back empty.
  EXPECT_EQ(Campo("nf", curta), "");
  EXPECT_EQ(Campo("serie", curta), "");
  EXPECT_EQ(Campo("tipo", curta), "");
  // One character gives no year; four give a year but no month, so no day number.
  EXPECT_EQ(Campo("ano", "3"), "");
  EXPECT_EQ(Campo("emissao", "3315"), "");
  // With 30 characters, the number at positions 25 to 33 is cut to its first five: 00011.
  EXPECT_EQ(Campo("nf", real.substr(0, 30)), "00011");
}

TEST(CampoChaveAcessoTest, LettersInTheKeyDoNotBreakTheFields) {
  const std::string chave = "33AB03083707790001495500X0001100931002410775";
  // The year is "20" joined to characters 2 and 3 as they stand. A lettered month gives no day
  // number and a lettered series gives an empty series, while the state still reads.
  EXPECT_EQ(Campo("ano", chave), "20AB");
  EXPECT_EQ(Campo("emissao", chave), "");
  EXPECT_EQ(Campo("serie", chave), "");
  EXPECT_EQ(Campo("uf", chave), "RJ");
  // A month that does not exist gives no day number.
  EXPECT_EQ(Campo("emissao", "33151308370779000149550010001100931002410775"), "");
}

TEST(CampoChaveAcessoTest, UnknownFieldNameIsReportedWithTheStopMessage) {
  // The message names the function as CampoFromChaveAcesso(). "código" is refused although
  // "codigo" and "número" are accepted.
  for (const char* nome : {"cnpjj", "data", "", "código"}) {
    const CampoChave r = CampoChaveAcesso(nome, kChaveReal);
    EXPECT_FALSE(r.ok()) << nome;
    EXPECT_EQ(r.valor, "");
    EXPECT_EQ(r.erro, std::string("Campo \"") + nome +
                          "\" não esperado em \"CampoFromChaveAcesso()\"");
  }
}

TEST(ChaveAcessoDigitoTest, RealKeyCheckDigit) {
  // The digit comes from the first 43 characters; a 44-character key is accepted too, with its own
  // last digit ignored.
  EXPECT_EQ(DigitoChaveAcesso(std::string(kChaveReal).substr(0, 43)), 5);
  EXPECT_EQ(DigitoChaveAcesso(kChaveReal), 5);
  EXPECT_TRUE(ChaveAcessoValida(kChaveReal));
}

TEST(ChaveAcessoDigitoTest, RemainderZeroOrOneGivesZero) {
  // Single non-zero digits make the weighted sum easy to follow.
  EXPECT_EQ(DigitoChaveAcesso(std::string(43, '0')), 0);
  EXPECT_EQ(DigitoChaveAcesso(std::string(42, '0') + "5"), 1);  // 10 % 11 = 10 -> 1
  EXPECT_EQ(DigitoChaveAcesso(std::string(42, '0') + "6"), 0);  // 12 % 11 = 1 -> 0
  EXPECT_EQ(DigitoChaveAcesso(std::string(41, '0') + "10"), 8);  // weight 3: 3 -> 8
  // Weights start again at 2 after 9: position 9 from the right weighs 2.
  EXPECT_EQ(DigitoChaveAcesso(std::string(34, '0') + "1" + std::string(8, '0')), 9);
}

TEST(ChaveAcessoDigitoTest, BadInputGivesNoDigit) {
  const std::string real = kChaveReal;
  EXPECT_EQ(DigitoChaveAcesso(""), std::nullopt);
  EXPECT_EQ(DigitoChaveAcesso(real.substr(0, 42)), std::nullopt);
  EXPECT_EQ(DigitoChaveAcesso(real + "1"), std::nullopt);
  // A letter in the 44th place is ignored, but a letter among the first 43 gives no digit.
  EXPECT_EQ(DigitoChaveAcesso("3315030837077900014955001000110093100241077A"), 5);
  EXPECT_EQ(DigitoChaveAcesso("331503083707790001495500100011009310024107A"), std::nullopt);
  // Validity needs the bare 44-character key with a matching last digit: a wrong digit, 43
  // characters or an *xml- prefix all fail.
  EXPECT_FALSE(ChaveAcessoValida("33150308370779000149550010001100931002410776"));
  EXPECT_FALSE(ChaveAcessoValida(real.substr(0, 43)));
  EXPECT_FALSE(ChaveAcessoValida(std::string("*xml-") + real));
}

TEST(CnpjCpfTest, ValidCnpj) {
  struct Caso {
    const char* texto;
    bool valido;
  };
  // Only digits count and punctuation is skipped; a text with no digits is treated as blank and
  // not flagged. Otherwise exactly 14 digits with both check digits right are required.
  const Caso casos[] = {
      {"11222333000181", true},
      {"11.222.333/0001-81", true},
      {"11444777000161", true},
      {"08370779000149", true},
      {"", true},                  // blank field: not flagged
      {"../-", true},              // no digits at all: blank too
      {"11222333000182", false},   // second check digit wrong
      {"11222333000171", false},   // first check digit wrong
      {"00012345678909", false},   // a CPF in a CNPJ's place
      {"1122233300018", false},    // 13 digits
      {"112223330001810", false},  // 15 digits: an extra digit after a valid CNPJ
      {"011222333000181", false},  // 15 digits with a leading zero
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CnpjValido(c.texto), c.valido) << c.texto;
  }
}

TEST(CnpjCpfTest, ValidCpf) {
  struct Caso {
    const char* texto;
    bool valido;
  };
  // Unlike the CNPJ check, an empty text is not a valid CPF; exactly 11 digits are required.
  const Caso casos[] = {
      {"12345678909", true},
      {"123.456.789-09", true},
      {"12345678919", false},  // first check digit wrong
      {"12345678908", false},  // second check digit wrong
      {"1234567890", false},
      {"123456789090", false},
      {"", false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(CpfValido(c.texto), c.valido) << c.texto;
  }
}

TEST(CnpjCpfTest, FormatByDigitCount) {
  struct Caso {
    const char* texto;
    const char* esperado;
  };
  // Digits are kept and everything else dropped. 8 digits take the first part of the CNPJ mask, 11
  // the CPF mask and 14 the full CNPJ mask; any other count comes back as bare digits, e.g. "12-3"
  // gives "123".
  const Caso casos[] = {
      {"11222333", "11.222.333"},
      {"12345678909", "123.456.789-09"},
      {"11222333000181", "11.222.333/0001-81"},
      {"11.222.333/0001-81", "11.222.333/0001-81"},
      {" 123.456.789-09 ", "123.456.789-09"},
      {"1122233300018", "1122233300018"},      // 13 digits: digits alone
      {"112223330001810", "112223330001810"},  // 15 digits
      {"12-3", "123"},
      {"", ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(FormataCnpjCpf(c.texto), c.esperado) << c.texto;
  }
}

TEST(SiglaUfTest, AllIbgeCodes) {
  // These are the 27 two-digit state codes with their letters. Anything else, including a letter
  // pair, a single digit or three digits, gives two blanks.
  const CasoCampo casos[] = {
      {"11", "RO"}, {"12", "AC"}, {"13", "AM"}, {"14", "RR"}, {"15", "PA"}, {"16", "AP"},
      {"17", "TO"}, {"21", "MA"}, {"22", "PI"}, {"23", "CE"}, {"24", "RN"}, {"25", "PB"},
      {"26", "PE"}, {"27", "AL"}, {"28", "SE"}, {"29", "BA"}, {"31", "MG"}, {"32", "ES"},
      {"33", "RJ"}, {"35", "SP"}, {"41", "PR"}, {"42", "SC"}, {"43", "RS"}, {"50", "MS"},
      {"51", "MT"}, {"52", "GO"}, {"53", "DF"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(SiglaUf(c.nome), c.esperado) << c.nome;
  }
  for (const char* outro : {"34", "00", "10", "54", "99", "", "3", "335", "SP"}) {
    EXPECT_EQ(SiglaUf(outro), "  ") << outro;
  }
}

}  // namespace
}  // namespace fiscal
