// Attributes of the semaphore and their normalisation, the minute arithmetic
// of abandoned rows, and the stop-request files.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "coordination/smf.h"
#include "support/smf_fixture.h"

namespace coordination {
namespace {

using namespace test_support;

using platform::TimeValue;

// Uses SmfTest's glo, util, clock, ui and folders as they stand.
class SmfAtributosTest : public test_support::SmfTest {};

TEST_F(SmfAtributosTest, NameIsTrimmedLowerCasedAndBlanksBecomeUnderscores) {
  const struct {
    const char* entrada;
    std::string esperado;
  } casos[] = {
      {"Geral", "geral"},
      {" \n\r  Meu Processo  ", "meu_processo"},
      {"Manutenção Das Tabelas", "manutenção_das_tabelas"},
      {"fim\n", "fim\n"},  // only leading line feeds go: the name check refuses it later
      {"   ", ""},
      {"", ""},
  };
  // One object serves all cases. Each setter call replaces the previous value and the getter
  // returns the normalised form.
  Smf smf(glo, util, clock, ui);
  for (const auto& caso : casos) {
    smf.NomeSemaforo(caso.entrada);
    EXPECT_EQ(smf.NomeSemaforo(), caso.esperado) << caso.entrada;
  }
  // The cut happens after lowering: 150 'A' become 100 'a'.
  smf.NomeSemaforo(std::string(150, 'A'));
  EXPECT_EQ(smf.NomeSemaforo(), std::string(100, 'a'));
}

TEST_F(SmfAtributosTest, DescriptionIsLeftJustifiedClippedLowerCasedAndCutTo100Characters) {
  Smf smf(glo, util, clock, ui);
  smf.DescricaoSemaforo("   Manutenção das TABELAS   ");
  EXPECT_EQ(smf.DescricaoSemaforo(), "manutenção das tabelas");
  // 300 characters, two bytes each: cut by characters, never inside one.
  std::string longa;
  // Each "Ç" is two bytes, so 300 of them are 600 bytes. The expected result is 100 "ç", that is
  // 200 bytes, which shows the limit counts characters.
  for (int i = 0; i < 300; ++i) longa += "Ç";
  smf.DescricaoSemaforo(longa);
  std::string esperada;
  for (int i = 0; i < 100; ++i) esperada += "ç";
  EXPECT_EQ(smf.DescricaoSemaforo(), esperada);
}

// A trailing "/" and a "sub/.." step both reduce to the same data folder.
TEST_F(SmfAtributosTest, FolderIsNormalisedAndEmptyMeansTheCurrentDirectory) {
  Smf smf(glo, util, clock, ui);
  smf.PastaSemaforo(dados + "/");
  EXPECT_EQ(smf.PastaSemaforo(), dados);
  smf.PastaSemaforo(dados + "/sub/..");
  EXPECT_EQ(smf.PastaSemaforo(), dados);
  smf.PastaSemaforo("  ");
  EXPECT_EQ(smf.PastaSemaforo(), platform::CurrentDirectory());
}

// Manual is read from glo.Parametros when the object is built. Only a manual key with the value 1,
// quoted or not and with any case of the key, gives 1. "abc" or a "/manual" switch give 0. Every
// fresh object times out after 3, is unregistered and has no error.
TEST_F(SmfAtributosTest, DefaultsAndManualFromTheCommandLine) {
  const struct {
    const char* parametros;
    int manual;
  } casos[] = {
      {"", 0}, {"pc=/x manual=1", 1}, {"MANUAL=\"1\" svc=1", 1}, {"manual=abc", 0},
      {"manual=0", 0}, {"/manual", 0},
  };
  for (const auto& caso : casos) {
    glo.Parametros = caso.parametros;
    // Built after Parametros is set, since the constructor is what reads it.
    Smf smf(glo, util, clock, ui);
    EXPECT_EQ(smf.Manual(), caso.manual) << caso.parametros;
    EXPECT_EQ(smf.TimeOut(), 3);
    EXPECT_FALSE(smf.Registrado());
    EXPECT_EQ(smf.Erro(), "");
  }
}

// MinutosDesdeBatida returns whole minutes, truncated. On the same day it is now minus the
// heartbeat, and can be negative. From yesterday it is the whole minutes up to 23:59:59 plus the
// part of today, truncated: one unit past midnight yesterday to the same point today gives 1439,
// not 1440. Any other date gives 99999.
TEST(MinutosDesdeBatidaTest, SameDayYesterdayAcrossMidnightAndOtherDays) {
  const std::int32_t hoje = platform::DayNumber(2026, 12, 11);
  const struct {
    const char* caso;
    std::int32_t agora;
    std::int32_t data;
    std::int32_t hora;
    std::int64_t minutos;
  } casos[] = {
      {"mesmo dia", TimeValue(10, 20, 30), hoje, TimeValue(10, 17, 31), 2},
      {"mesmo minuto", TimeValue(10, 20, 30), hoje, TimeValue(10, 20, 0), 0},
      {"batida à frente do relógio", TimeValue(10, 0, 0), hoje, TimeValue(10, 5, 0), -5},
      // 1 whole minute up to 23:59:59, then 3.5 minutes: 4.
      {"ontem, 4 minutos", TimeValue(0, 3, 30), hoje - 1, TimeValue(23, 58, 0), 4},
      // 1 + 2.5 = 3.5: 3, not more than a time-out of 3.
      {"ontem, 3 minutos e meio", TimeValue(0, 2, 30), hoje - 1, TimeValue(23, 58, 0), 3},
      {"ontem cedo", TimeValue(0, 0, 0) + 1, hoje - 1, TimeValue(0, 0, 0) + 1, 1439},
      {"anteontem", TimeValue(10, 0, 0), hoje - 2, TimeValue(10, 0, 0), 99999},
      {"amanhã", TimeValue(10, 0, 0), hoje + 1, TimeValue(10, 0, 0), 99999},
  };
  // 10:20:30 minus 10:17:31 is 2 minutes 59, which truncates to 2.
  for (const auto& c : casos) {
    EXPECT_EQ(MinutosDesdeBatida(hoje, c.agora, c.data, c.hora), c.minutos) << c.caso;
  }
}

// The request file is the data folder plus the normalised name plus ".sto". The name argument is
// trimmed like the semaphore's own name.
TEST_F(SmfAtributosTest, StopRequestFilesByNameAndNothingForBlankOrUnsafeNames) {
  auto smf = Processo("Meu Processo", "x");
  EXPECT_EQ(smf->ArquivoParada(), dados + "/meu_processo.sto");
  EXPECT_EQ(smf->ArquivoParada("outro  "), dados + "/outro.sto");

  smf->SolicitaParada("Interrompido por um processo geral: teste", "outro");
  EXPECT_EQ(platform::IniRead(dados + "/outro.sto", "Semaforo", "Motivo"),
            "Interrompido por um processo geral: teste");
  EXPECT_EQ(Le(dados + "/outro.sto"),
            "[Semaforo]\r\nMotivo=Interrompido por um processo geral: teste\r\n");
  // A request already there keeps what else it holds.
  Escreve(dados + "/outro.sto", "[Semaforo]\r\nMotivo=antigo\r\nOrigem=PC-09\r\n");
  smf->SolicitaParada("novo", "outro");
  EXPECT_EQ(platform::IniRead(dados + "/outro.sto", "Semaforo", "Motivo"), "novo");
  EXPECT_EQ(platform::IniRead(dados + "/outro.sto", "Semaforo", "Origem"), "PC-09");

  // A blank name, or one that leaves the data folder, writes nothing and sets no error. Only
  // outro.sto exists afterwards.
  smf->SolicitaParada("x", "   ");
  smf->SolicitaParada("x", "../fora");
  EXPECT_EQ(Nomes(dados), std::vector<std::string>{"outro.sto"});
  EXPECT_FALSE(platform::PathExists(pasta / "fora.sto"));
  EXPECT_EQ(smf->Erro(), "");
}

// A folder where the request file should be makes the write fail, and the failure is reported
// through Erro with the file's path.
TEST_F(SmfAtributosTest, StopRequestThatCannotBeWrittenIsReported) {
  auto smf = Processo("Meu Processo", "x");
  // A folder in the way of the request file: nothing can be written there.
  ASSERT_TRUE(platform::MakeDirectory(dados + "/outro.sto").ok());
  smf->SolicitaParada("teste", "outro");
  EXPECT_NE(smf->Erro().find("Não foi possível pedir a parada em " + dados + "/outro.sto"),
            std::string::npos)
      << smf->Erro();
}

}  // namespace
}  // namespace coordination
