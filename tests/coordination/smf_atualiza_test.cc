// The heartbeat: how often it writes, the stop requests and monitor signals
// that end a run, and a row that vanished while the process ran.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "coordination/smf.h"
#include "support/smf_fixture.h"

namespace coordination {
namespace {

using namespace test_support;

using platform::IniRead;
using platform::TimeValue;
using test_support::Hoje;

// Every test starts with the row "importa" registered by this object. A failed Inicializa stops
// the test with its error.
class SmfAtualizaTest : public test_support::SmfTest {
 protected:
  void SetUp() override {
    smf = Processo("Importa", "Importação");
    ASSERT_TRUE(smf->Inicializa()) << smf->Erro();
  }

  // Returns -1 unless the table holds exactly one row, so a missing or extra row fails the
  // comparisons.
  std::int32_t HoraDaLinha() {
    const auto linhas = Linhas();
    return linhas.size() == 1 ? linhas[0].hora : -1;
  }

  std::unique_ptr<Smf> smf;
};

// The write is skipped while the clock stays in the minute of the last write. A new description
// forces a write at the current time and also updates the crash file. A new day with the same
// hh:mm still writes, so the date counts too.
TEST_F(SmfAtualizaTest, WritesAtMostOncePerClockMinuteUnlessTheDescriptionChanges) {
  clock.Set(Hoje(), TimeValue(10, 21, 0));
  ASSERT_TRUE(smf->Atualiza());
  EXPECT_EQ(HoraDaLinha(), TimeValue(10, 21, 0));

  clock.Set(Hoje(), TimeValue(10, 21, 59));
  ASSERT_TRUE(smf->Atualiza());
  EXPECT_EQ(HoraDaLinha(), TimeValue(10, 21, 0));  // same minute: no write

  smf->DescricaoSemaforo("Importação: lote 2");
  ASSERT_TRUE(smf->Atualiza());
  EXPECT_EQ(HoraDaLinha(), TimeValue(10, 21, 59));
  EXPECT_EQ(Linhas()[0].obs, "importação: lote 2");
  EXPECT_EQ(IniRead(smf->ArquivoCrash(), "Crash", "Descricao"), "importação: lote 2");

  clock.Set(Hoje(), TimeValue(10, 22, 0));
  ASSERT_TRUE(smf->Atualiza());
  EXPECT_EQ(HoraDaLinha(), TimeValue(10, 22, 0));

  clock.Set(Hoje() + 1, TimeValue(10, 22, 0));  // same hh:mm, another day
  ASSERT_TRUE(smf->Atualiza());
  EXPECT_EQ(Linhas()[0].data, Hoje() + 1);
}

TEST_F(SmfAtualizaTest, StopRequestEndsTheRunWithItsReasonWhateverTheFileHolds) {
  std::string lixo;
  // 600 bytes that are not INI text.
  for (int i = 0; i < 600; ++i) lixo += static_cast<char>((i * 37 + 11) % 256);
  const struct {
    const char* caso;
    std::string conteudo;
    std::string erro;
  } casos[] = {
      {"com motivo", "[Semaforo]\r\nMotivo=Pedido pelo suporte\r\n",
       "Processo interrompido pelo usuário. Pedido pelo suporte"},
      {"vazio", "", "Processo interrompido pelo usuário."},
      {"não é INI", lixo, "Processo interrompido pelo usuário."},
  };
  // Every case fails the heartbeat. The error only starts with the expected text, so anything
  // after it is left unchecked.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    // The upper-case name and extension are still found for the semaphore "importa".
    Escreve(dados + "/Importa.STO", caso.conteudo);  // written by a Windows computer
    EXPECT_FALSE(smf->Atualiza());
    EXPECT_TRUE(smf->Erro().starts_with(caso.erro)) << smf->Erro();
  }
  // Finaliza after an interruption removes the row and the stop request, but keeps the
  // interruption's error.
  smf->Finaliza();
  EXPECT_TRUE(Linhas().empty());
  EXPECT_TRUE(Nomes(dados, "*.sto").empty());
  EXPECT_TRUE(smf->Erro().starts_with("Processo interrompido pelo usuário."));
}

// The monitor's fatal result sticks to the object, so the heartbeat keeps failing after the signal
// is removed.
TEST_F(SmfAtualizaTest, ShutdownSignalEndsTheRunAndStaysAfterItIsGone) {
  Escreve(pasta / "mon/shutdown.mon", "");
  EXPECT_FALSE(smf->Atualiza());
  const std::string desligando = "O servidor da rede que abriga a base de dados em \"" +
                                 pasta.path() + "\" está desligado ou tentando desligar (FATAL).";
  EXPECT_EQ(smf->Erro(), desligando);
  ASSERT_TRUE(platform::RemoveFile(pasta / "mon/shutdown.mon", platform::DefaultFileSystem()).ok());
  EXPECT_FALSE(smf->Atualiza());
  EXPECT_EQ(smf->Erro(), desligando);
}

// The missing row is written again with the clock's current time as its start. The user text is
// built from that same moment.
TEST_F(SmfAtualizaTest, VanishedRowIsAddedAgainWithANewStartTime) {
  RemoveLinha("importa");
  clock.Set(Hoje(), TimeValue(11, 5, 7));
  ASSERT_TRUE(smf->Atualiza()) << smf->Erro();
  const auto linhas = Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].semaforo, "importa");
  EXPECT_EQ(linhas[0].hora, TimeValue(11, 5, 7));
  EXPECT_EQ(linhas[0].usuario, "ANA em PC-01 desde 11/12/2026 às 11:05:07");
}

// A table held exclusively by someone else skips the write but keeps the run going.
TEST_F(SmfAtualizaTest, HeartbeatWithTheTableHeldElsewhereIsSkippedNotFatal) {
  tables::Table exclusiva;
  exclusiva.Point(dictionary::DeclaracaoArqSmf(), Tabela());
  ASSERT_TRUE(exclusiva.Open(tables::OpenMode::kExclusive));
  clock.Set(Hoje(), TimeValue(10, 30, 0));
  EXPECT_TRUE(smf->Atualiza());
  exclusiva.Close();
  // The row still holds the time Inicializa wrote.
  EXPECT_EQ(HoraDaLinha(), test_support::Agora());
  // Remembered as written: the next write waits for the next minute.
  ASSERT_TRUE(smf->Atualiza());
  EXPECT_EQ(HoraDaLinha(), test_support::Agora());
  clock.Set(Hoje(), TimeValue(10, 31, 0));
  ASSERT_TRUE(smf->Atualiza());
  EXPECT_EQ(HoraDaLinha(), TimeValue(10, 31, 0));
}

// Inicializa is refused because "importa" is already registered with another description. The
// refused object's Atualiza returns true without touching that row, and its Finaliza leaves the
// row in place.
TEST_F(SmfAtualizaTest, UnregisteredObjectNeverWrites) {
  auto recusado = Processo("Importa", "outra");
  EXPECT_FALSE(recusado->Inicializa());
  clock.Set(Hoje(), TimeValue(10, 40, 0));
  EXPECT_TRUE(recusado->Atualiza());
  EXPECT_EQ(Linhas()[0].obs, "importação");
  recusado->Finaliza();  // never registered: the other's row stays
  EXPECT_EQ(Nomes(), std::vector<std::string>{"importa"});
}

}  // namespace
}  // namespace coordination
