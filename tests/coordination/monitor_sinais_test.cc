// Signal files and the monitor check: what a signal holds and where it lands,
// which conditions are fatal, in which order messages win, and that a fatal
// result never goes away for the same object.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "coordination/controle_monitor.h"
#include "coordination/sinaliza_monitor.h"
#include "support/utilitario_fixture.h"

namespace coordination {
namespace {

using namespace test_support;

using platform::IniRead;
using platform::JoinPath;
using platform::PathExists;

// Gives the computer and the user fixed names, so the signal's Computador and Usuario keys have
// known values.
class SinalizaMonitorTest : public test_support::UtilitarioTest {
 protected:
  SinalizaMonitorTest() {
    glo.NomeComputador = "PC-01";
    glo.NomeUsuario = "ANA";
  }
};

TEST_F(SinalizaMonitorTest, WritesWholeSignalIntoMadeControlFolderAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(SinalizaMonitor(glo, util, "/mon/inativo.mon"));
  // The signal's path is joined to the fixture folder. No "mon" folder existed beforehand, so the
  // call made it.
  const std::string sinal = pasta / "mon/inativo.mon";
  EXPECT_EQ(IniRead(sinal, "Monitor", "Computador"), "PC-01");
  EXPECT_EQ(IniRead(sinal, "Monitor", "Usuario"), "ANA");
  EXPECT_EQ(IniRead(sinal, "Monitor", "Manual"), "0");
  // Comparing the whole key list checks both their order and that nothing besides these three keys
  // is written.
  EXPECT_EQ(platform::IniKeys(sinal, "Monitor"),
            (std::vector<std::string>{"Computador", "Usuario", "Manual"}));
  // The write goes through the temporary folder, as the no-temporary-file test shows. This line
  // checks that nothing is left behind there.
  EXPECT_TRUE(Nomes(glo.PastaTemp).empty());
}

// The old file's Motivo is gone, so a signal replaces the file entirely rather than merging into
// it. Stop requests in the semaphore tests do the opposite.
TEST_F(SinalizaMonitorTest, ReplacesAnOldSignalWhole) {
  ASSERT_TRUE(platform::MakeDirectory(pasta / "mon").ok());
  Escreve(pasta / "mon/backup.mon", "[Monitor]\r\nMotivo=velho\r\nComputador=OUTRO\r\n");
  ASSERT_TRUE(SinalizaMonitor(glo, util, "\\mon\\backup.mon"));
  EXPECT_EQ(IniRead(pasta / "mon/backup.mon", "Monitor", "Motivo", "ausente"), "ausente");
  EXPECT_EQ(IniRead(pasta / "mon/backup.mon", "Monitor", "Computador"), "PC-01");
}

// Only close-up.mon is matched to the system folder, regardless of case. The path keeps the case
// it was given: "\MON\Close-Up.mon" becomes "/MON/Close-Up.mon". Any other name goes under
// PastaConfiguracao.
TEST_F(SinalizaMonitorTest, CloseUpGoesToTheSystemFolderOthersToTheConfigurationFolder) {
  EXPECT_EQ(CaminhoSinal(glo, "/mon/close-up.mon"), glo.PastaOriginal + "/mon/close-up.mon");
  EXPECT_EQ(CaminhoSinal(glo, "\\MON\\Close-Up.mon"), glo.PastaOriginal + "/MON/Close-Up.mon");
  EXPECT_EQ(CaminhoSinal(glo, "/mon/shutdown.mon"), glo.PastaConfiguracao + "/mon/shutdown.mon");
  ASSERT_TRUE(SinalizaMonitor(glo, util, "\\mon\\close-up.mon"));
  EXPECT_TRUE(PathExists(glo.PastaOriginal + "/mon/close-up.mon"));
  EXPECT_FALSE(PathExists(pasta / "mon/close-up.mon"));
}

// With the temporary folder missing, the call fails before the control folder is made, so no
// partial signal appears.
TEST_F(SinalizaMonitorTest, NoTemporaryFileMeansNoSignal) {
  glo.PastaTemp = pasta / "nao-existe";
  EXPECT_FALSE(SinalizaMonitor(glo, util, "/mon/inativo.mon"));
  EXPECT_FALSE(PathExists(pasta / "mon"));
}

// The control folder is made before the shared object is pointed at it. A missing folder is fatal
// and stays so, which would spoil every test using controle.
class ControleMonitorTest : public test_support::UtilitarioTest {
 protected:
  ControleMonitorTest() {
    EXPECT_TRUE(platform::MakeDirectory(controle_pasta).ok());
    controle.PastaControle(controle_pasta);
  }

  // The message quotes the fixture folder itself, not its "mon" control folder.
  std::string Desligando() const {
    return "O servidor da rede que abriga a base de dados em \"" + pasta.path() +
           "\" está desligado ou tentando desligar (FATAL).";
  }

  const std::string controle_pasta = pasta / "mon";
  ControleMonitor controle{util, ui};
};

TEST_F(ControleMonitorTest, SignalsAndSwitchesGiveTheirMessages) {
  struct Caso {
    const char* nome;
    const char* shutdown;  // contents, nullptr: absent
    const char* inativo;
    int verifica_desligamento;
    int verifica_inativo;
    bool fatal;
    std::string mensagem;  // "#" stands for the shutdown message
  };
  // Each switch is the number passed to VerificaDesligamento or VerificaInativo, and 0 turns that
  // check off. An empty shutdown file is enough to be fatal. The inactive message adds ". Motivo:
  // " plus the reason with trailing blanks trimmed, but only when Motivo is not blank. When both
  // checks are on, the inactive message wins.
  const Caso casos[] = {
      {"nada", nullptr, nullptr, 1, 1, false, ""},
      {"shutdown", "", nullptr, 1, 1, true, "#"},
      {"shutdown sem teste", "", nullptr, 0, 1, false, ""},
      {"inativo com motivo", nullptr, "[Monitor]\r\nMotivo=Executando backup  \r\n", 1, 1, true,
       "Monitor geral entrou em modo inativo (FATAL). Motivo: Executando backup"},
      {"inativo sem motivo", nullptr, "[Monitor]\r\nComputador=PC\r\n", 1, 1, true,
       "Monitor geral entrou em modo inativo (FATAL)"},
      {"inativo vazio", nullptr, "", 1, 1, true, "Monitor geral entrou em modo inativo (FATAL)"},
      {"inativo em branco", nullptr, "[Monitor]\r\nMotivo=   \r\n", 1, 1, true,
       "Monitor geral entrou em modo inativo (FATAL)"},
      {"inativo sem teste", nullptr, "[Monitor]\r\nMotivo=x\r\n", 1, 0, false, ""},
      {"ambos: inativo vence", "", "[Monitor]\r\nMotivo=y\r\n", 1, 1, true,
       "Monitor geral entrou em modo inativo (FATAL). Motivo: y"},
      {"ambos, inativo desligado", "", "[Monitor]\r\nMotivo=y\r\n", 1, 0, true, "#"},
  };
  // Both files are removed before each case, so a case sees only its own signals.
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    (void)platform::RemoveFile(controle_pasta + "/shutdown.mon", platform::DefaultFileSystem());
    (void)platform::RemoveFile(controle_pasta + "/inativo.mon", platform::DefaultFileSystem());
    if (caso.shutdown) Escreve(controle_pasta + "/shutdown.mon", caso.shutdown);
    if (caso.inativo) Escreve(controle_pasta + "/inativo.mon", caso.inativo);
    ControleMonitor novo(util, ui);  // a fatal result would stick to a reused object
    novo.PastaControle(controle_pasta);
    novo.VerificaDesligamento(caso.verifica_desligamento);
    novo.VerificaInativo(caso.verifica_inativo);
    EXPECT_EQ(novo.Verifica(), caso.fatal);
    EXPECT_EQ(novo.Mensagem(), caso.mensagem == "#" ? Desligando() : caso.mensagem);
  }
}

// After the first fatal answer, the object answers from memory. This is why the message survives
// the file's removal.
TEST_F(ControleMonitorTest, FatalStaysAfterTheSignalIsWithdrawnWithoutTouchingTheDisk) {
  EXPECT_FALSE(controle.Verifica());
  Escreve(controle_pasta + "/shutdown.mon", "");
  EXPECT_TRUE(controle.Verifica());
  ASSERT_TRUE(platform::RemoveFile(controle_pasta + "/shutdown.mon", platform::DefaultFileSystem()).ok());
  // The yield count is the sign of a disk check: each check that reaches the disk adds three.
  const int yields = ui.yield_count();
  EXPECT_TRUE(controle.Verifica());
  EXPECT_EQ(controle.Mensagem(), Desligando());
  EXPECT_EQ(ui.yield_count(), yields);  // answered without a look at the disk
}

// The trailing "/" is dropped from the stored folder. The folder stays fatal after both levels are
// made, because the fatal result sticks to the object.
TEST_F(ControleMonitorTest, MissingFolderIsFatalAndStaysFatalWhenItComesBack) {
  ControleMonitor ausente(util, ui);
  ausente.PastaControle(pasta / "rede/mon/");
  EXPECT_EQ(ausente.PastaControle(), pasta / "rede/mon");
  EXPECT_TRUE(ausente.Verifica());
  EXPECT_EQ(ausente.Mensagem(), "Pasta controle [" + (pasta / "rede/mon") + "] não existe (FATAL)");
  ASSERT_TRUE(platform::MakeDirectory(pasta / "rede").ok());
  ASSERT_TRUE(platform::MakeDirectory(pasta / "rede/mon").ok());
  EXPECT_TRUE(ausente.Verifica());
}

// A regular file at the control path gets the same message as a missing folder.
TEST_F(ControleMonitorTest, ControlFolderThatIsAFileCountsAsMissing) {
  Escreve(pasta / "arquivo", "x");
  ControleMonitor arquivo(util, ui);
  arquivo.PastaControle(pasta / "arquivo");
  EXPECT_TRUE(arquivo.Verifica());
  EXPECT_EQ(arquivo.Mensagem(), "Pasta controle [" + (pasta / "arquivo") + "] não existe (FATAL)");
}

// A folder that was never set is never checked. Neither is one that reduces to just the "mon"
// part, whatever its slash, case or trailing blanks. Neither gives a message, so a missing
// configuration folder is never reported as fatal.
TEST_F(ControleMonitorTest, UnsetOrEmptyConfigurationFolderIsNeverChecked) {
  ControleMonitor nunca_definida(util, ui);
  EXPECT_FALSE(nunca_definida.Verifica());
  for (const char* sem_configuracao : {"/mon", "\\mon", "/MON  "}) {
    ControleMonitor vazia(util, ui);
    vazia.PastaControle(sem_configuracao);
    EXPECT_FALSE(vazia.Verifica()) << sem_configuracao;
    EXPECT_EQ(vazia.Mensagem(), "");
  }
}

// The drive type follows the folder actually used, here the current directory.
TEST_F(ControleMonitorTest, EmptyFolderBecomesTheCurrentDirectory) {
  ControleMonitor vazia(util, ui);
  vazia.PastaControle("   ");
  EXPECT_EQ(vazia.PastaControle(), platform::CurrentDirectory());
  EXPECT_EQ(vazia.TipoUnidade(), util.TipoUnidade(platform::CurrentDirectory()));
}

// Three yields for a check that finds nothing. The three-yield count is what the withdrawn-signal
// test relies on to tell a check from memory apart from one on disk.
TEST_F(ControleMonitorTest, EachCheckOnDiskYieldsThreeTimes) {
  const int antes = ui.yield_count();
  EXPECT_FALSE(controle.Verifica());
  EXPECT_EQ(ui.yield_count() - antes, 3);
}

}  // namespace
}  // namespace coordination
