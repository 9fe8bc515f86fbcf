// The demo database: its folders, tables and plausible documents.
#include <gtest/gtest.h>

#include "dictionary/catalogo.h"
#include "dictionary/declaracoes.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "fiscal/chave_acesso.h"
#include "tpsfix/gera.h"
#include "tpsfix/gerador_documentos.h"
#include "tpsfix_fixture.h"

namespace tpsfix {
namespace {

using testing::Registros;
using testing::TempFolder;

TEST(CnpjComDigitosTest, GivesTheCheckDigitsOfKnownCnpjs) {
  // CnpjComDigitos appends the two check digits to a twelve-digit base; the third case shows a
  // leading zero is kept.
  EXPECT_EQ(CnpjComDigitos("112223330001"), "11222333000181");
  EXPECT_EQ(CnpjComDigitos("114447770001"), "11444777000161");
  EXPECT_EQ(CnpjComDigitos("083707790001"), "08370779000149");
}

// With anos = 2 and today 10 February 2026, the base holds all twelve months of 2025 plus January
// and February 2026, hence 12 + 2 month folders.
TEST(GeraBaseDemoTest, MakesTheFoldersAndFillsTheMonthsWithValidDocuments) {
  TempFolder pasta;
  OpcoesGeracao opcoes;
  opcoes.pasta = pasta / "demo";
  opcoes.anos = 2;
  opcoes.registros = 15;
  opcoes.hoje = platform::DayNumber(2026, 2, 10);
  ResumoGeracao resumo;
  std::string erro;
  ASSERT_TRUE(GeraBaseDemo(opcoes, &resumo, &erro)) << erro;
  EXPECT_EQ(resumo.pastas_mes, 12 + 2);

  const std::string dados = opcoes.pasta + "/Dados";
  // Configuration tables lie at the root of Dados, ConsulteC in each year folder, and NFe, Prod,
  // NFeSit and CTe in each month folder.
  for (const char* nome : {"ConfigG.tps", "ConfigBD.tps", "ChaveInf.tps", "Emitent.tps",
                           "2025/ConsulteC.tps", "2025/01/NFe.tps", "2025/12/Prod.tps",
                           "2026/02/NFeSit.tps", "2026/02/CTe.tps"}) {
    EXPECT_TRUE(platform::IsRegularFile(dados + "/" + nome)) << nome;
  }
  // No folder is made for a month after today's or a year before the first one.
  EXPECT_FALSE(platform::PathExists(dados + "/2026/03"));
  EXPECT_FALSE(platform::PathExists(dados + "/2024"));

  // Registros reads the whole table into a map keyed by the named field, here the access key.
  const auto nfe = Registros(dictionary::DeclaracaoNFe(), dados + "/2025/02/NFe.tps",
                             "NFE:CHAVEACESSO");
  // Each month gets opcoes.registros notes.
  ASSERT_EQ(nfe.size(), 15u);
  for (const auto& [chave, record] : nfe) {
    EXPECT_TRUE(fiscal::ChaveAcessoValida(chave)) << chave;
    // Characters 2 to 5 of the access key are the emission year and month, so "2502" for February
    // 2025.
    EXPECT_EQ(chave.substr(2, 4), "2502") << chave;
    EXPECT_TRUE(fiscal::CnpjValido(record.Clipped("NFE:EMIT:CNPJ"))) << chave;
    EXPECT_TRUE(fiscal::CnpjValido(record.Clipped("NFE:DEST:CNPJ"))) << chave;
    const platform::CivilDate emissao =
        platform::CivilFromDayNumber(static_cast<std::int32_t>(record.Integer("NFE:DEMI")));
    EXPECT_EQ(emissao.year, 2025);
    EXPECT_EQ(emissao.month, 2);
  }
  // Nothing of the current month is dated after today.
  for (const auto& [chave, record] : Registros(dictionary::DeclaracaoNFe(),
                                               dados + "/2026/02/NFe.tps", "NFE:CHAVEACESSO")) {
    // The current month is filled only between its first day and opcoes.hoje.
    EXPECT_LE(record.Integer("NFE:DEMI"), opcoes.hoje) << chave;
    EXPECT_GE(record.Integer("NFE:DEMI"), platform::DayNumber(2026, 2, 1)) << chave;
  }
  const auto itens = Registros(dictionary::DeclaracaoProd(), dados + "/2025/02/Prod.tps");
  EXPECT_GE(itens.size(), 15u);
  for (const auto& [numero, item] : itens) {
    // Every product item refers to exactly one note of the same month's NFe table.
    EXPECT_EQ(nfe.count(item.Clipped("PROD:CHAVEACESSO")), 1u);
  }

  // A second run writes over nothing.
  const std::string antes = testing::ReadBytes(dados + "/2025/02/NFe.tps");
  // The second run fails on the existing folder and leaves the earlier file byte for byte as it
  // was.
  EXPECT_FALSE(GeraBaseDemo(opcoes, &resumo, &erro));
  EXPECT_NE(erro.find("já existe"), std::string::npos) << erro;
  EXPECT_EQ(testing::ReadBytes(dados + "/2025/02/NFe.tps"), antes);
}

}  // namespace
}  // namespace tpsfix
