// The database backup: the monitor started on the installation, asked by its
// signal, and the backup folder watched for the new file. A stand-in monitor
// writes files while the backup waits (on the fake clock); one test runs a
// real monitor process.
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "maintenance/backup.h"
#include "platform/file_system.h"
#include "support/test_env.h"
#include "support/utilitario_fixture.h"

namespace maintenance {
namespace {

constexpr const char* kCriado = "Arquivo de backup [";
constexpr const char* kTimeout = "O arquivo de backup não pode ser criado.|Tente novamente, por favor.";

class BackupTest : public test_support::UtilitarioTest {
 protected:
  BackupTest() {
    glo.Componentes["merimon.exe"] = glo.PastaOriginal + "/merimon.exe";
    EXPECT_TRUE(platform::MakeDirectory(backups).ok());
    MonitorInicia();
  }

  // The monitor starts (and is left to the test's own stand-in, Monitor).
  void MonitorInicia() {
    processos.answers["merimon.exe"] = [](const std::string&) { return 0; };
  }

  // A backup file whose modification time is the given year's first day.
  void Arquivo(const std::string& nome, int ano) {
    const std::string caminho = backups + "/" + nome;
    Escreve(caminho, "backup");
    struct tm data = {};
    data.tm_year = ano - 1900;
    data.tm_mday = 1;
    const std::time_t quando = timegm(&data);
    const struct utimbuf tempos = {quando, quando};
    ASSERT_EQ(utime(caminho.c_str(), &tempos), 0) << caminho;
  }

  // The stand-in monitor: once the signal is there and ms have passed on the
  // clock, acao runs once.
  void Monitor(std::int64_t ms, std::function<void()> acao) {
    ui.set_on_yield([this, ms, acao, feito = false]() mutable {
      if (!feito && clock.paused_ms() >= ms && platform::PathExists(sinal)) {
        feito = true;
        acao();
      }
    });
  }

  ResultadoBackup Executa() {
    Backup backup(glo, util, ui);
    return backup.Executa();
  }

  std::string backups = pasta / "backup";
  std::string sinal = pasta / "mon/backup.mon";
  platform::testing::FakeProcesses& processos = machine.processes();
};

TEST_F(BackupTest, TheNewFileIsNamedWhateverTheFolderHolds) {
  struct Caso {
    const char* nome;
    std::function<void()> monitor;  // what the monitor does to the folder
    const char* esperado;
  };
  const std::vector<Caso> casos = {
      {"a fourth file", [this] { Arquivo("d.dnk", 2026); }, "d.dnk"},
      {"older than the files there", [this] { Arquivo("0-restaurado.dnk", 2001); },
       "0-restaurado.dnk"},
      {"one deleted as another is written",
       [this] {
         ASSERT_TRUE(platform::RemoveFile(backups + "/a.dnk", platform::DefaultFileSystem()).ok());
         Arquivo("d.dnk", 2026);
       },
       "d.dnk"},
      {"two new ones: the newer",
       [this] {
         Arquivo("x.dnk", 2021);
         Arquivo("w.dnk", 2022);
       },
       "w.dnk"},
      {"other files do not count",
       [this] {
         Arquivo("e.zip", 2026);
         Arquivo("f.DNK", 2026);
       },
       "f.DNK"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    for (const std::string& nome : Nomes(backups)) {
      ASSERT_TRUE(platform::RemoveFile(backups + "/" + nome, platform::DefaultFileSystem()).ok());
    }
    Arquivo("a.dnk", 2024);
    Arquivo("b.dnk", 2025);
    Arquivo("c.dnk", 2025);
    const std::int64_t inicio = clock.paused_ms();
    const std::size_t mostradas = ui.messages().size();
    // Written after five seconds: seen at the second look, six seconds in.
    Monitor(inicio + 5000, [this, &caso] { caso.monitor(); });
    const ResultadoBackup r = Executa();
    EXPECT_TRUE(r.criado);
    EXPECT_EQ(r.arquivo, caso.esperado);
    EXPECT_EQ(clock.paused_ms() - inicio, 6000);
    ASSERT_EQ(ui.messages().size(), mostradas + 1);
    EXPECT_EQ(ui.messages().back().text,
              std::string(kCriado) + caso.esperado + "] criado com sucesso!");
    EXPECT_EQ(ui.messages().back().caption, "Backup");
    EXPECT_EQ(ui.messages().back().icon, ui::Icon::kExclamation);
  }
  EXPECT_EQ(ui.beeps(), 0);
}

// Without a file: ten looks three seconds apart, the busy pointer all along,
// then a beep and the timeout message.
TEST_F(BackupTest, NoNewFileEndsInTheTimeoutAfterTenLooks) {
  struct Caso {
    const char* nome;
    std::function<void()> prepara;
    bool pasta_ausente;
  };
  const std::vector<Caso> casos = {
      {"monitor writes nothing", [this] { Arquivo("a.dnk", 2024); }, false},
      // Its executable is missing: the start fails.
      {"monitor does not start", [this] { processos.answers.erase("merimon.exe"); }, false},
      {"monitor not installed", [this] { glo.Componentes.erase("merimon.exe"); },
       false},
      {"no backup folder",
       [this] { ASSERT_TRUE(platform::RemoveDirectory(backups).ok()); }, true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    platform::testing::TempFolder outra;
    glo.PastaConfiguracao = outra.path();
    backups = outra / "backup";
    ASSERT_TRUE(platform::MakeDirectory(backups).ok());
    glo.Componentes["merimon.exe"] = glo.PastaOriginal + "/merimon.exe";
    MonitorInicia();
    caso.prepara();
    ui.set_on_yield(nullptr);
    const std::int64_t inicio = clock.paused_ms();
    const int bipes = ui.beeps();
    const std::size_t mostradas = ui.messages().size();
    const std::size_t mudancas = ui.wait_cursor_changes().size();
    processos.started.clear();

    const ResultadoBackup r = Executa();
    EXPECT_FALSE(r.criado);
    EXPECT_EQ(r.arquivo, "");
    EXPECT_EQ(r.pasta_ausente, caso.pasta_ausente);
    EXPECT_EQ(clock.paused_ms() - inicio, 30000);
    EXPECT_TRUE(platform::PathExists(outra / "mon/backup.mon"));
    // Nothing is started without an executable.
    EXPECT_EQ(processos.started.size(), glo.Componentes.count("merimon.exe"));
    EXPECT_EQ(ui.beeps(), bipes + 1);
    ASSERT_EQ(ui.messages().size(), mostradas + 1);
    EXPECT_EQ(ui.messages().back().text, kTimeout);
    EXPECT_EQ(ui.messages().back().caption, "Tempo esgotado");
    EXPECT_EQ(ui.messages().back().icon, ui::Icon::kExclamation);
    EXPECT_FALSE(ui.wait_cursor());
    EXPECT_EQ(ui.wait_cursor_changes().size(), mudancas + 2);
  }
}

TEST_F(BackupTest, InServiceModeNothingIsShown) {
  glo.ModoServico = true;
  Monitor(0, [this] { Arquivo("d.dnk", 2026); });
  ResultadoBackup r = Executa();
  EXPECT_TRUE(r.criado);
  EXPECT_EQ(r.arquivo, "d.dnk");

  ui.set_on_yield(nullptr);
  r = Executa();
  EXPECT_FALSE(r.criado);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(ui.beeps(), 0);
}

// The monitor gets the configuration folder quoted after "pc=", and the
// signal is written after it was started and before the first look.
TEST_F(BackupTest, TheMonitorIsStartedOnTheConfigurationFolderAndThenSignalled) {
  // Notes whether the signal was already there when the monitor started.
  bool sinal_antes = true;
  processos.answers["merimon.exe"] = [this, &sinal_antes](const std::string&) {
    sinal_antes = platform::PathExists(sinal);
    return 0;
  };
  Monitor(0, [this] { Arquivo("d.dnk", 2026); });
  Backup backup(glo, util, ui);
  const ResultadoBackup r = backup.Executa();
  EXPECT_FALSE(sinal_antes);
  EXPECT_TRUE(r.criado);
  EXPECT_EQ(processos.started, std::vector<std::string>{glo.PastaOriginal + "/merimon.exe pc=\"" +
                                                        glo.PastaConfiguracao + "\""});
  EXPECT_EQ(ui.wait_cursor_changes(), (std::vector<bool>{true, false}));
}

// A real monitor process: started with the folder as one argument (spaces
// and all), it waits for the signal and writes a backup file.
TEST_F(BackupTest, ARealMonitorIsStartedAndItsFileSeen) {
  const std::string configuracao = pasta / "base de dados";
  ASSERT_TRUE(platform::MakeDirectory(configuracao).ok());
  ASSERT_TRUE(platform::MakeDirectory(configuracao + "/backup").ok());
  glo.PastaConfiguracao = configuracao;
  glo.Componentes["merimon.exe"] = MONITOR_BACKUP;
  DaTempoAosProcessos();
  processos.answers.clear();  // the real monitor runs
  Backup backup(glo, util, ui);
  const ResultadoBackup r = backup.Executa();
  EXPECT_TRUE(r.criado);
  EXPECT_EQ(r.arquivo, "monitor.dnk");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Arquivo de backup [monitor.dnk] criado com sucesso!");
  EXPECT_EQ(Le(configuracao + "/monitor-argumentos.txt"), "pc=" + configuracao + "\n");
}

}  // namespace
}  // namespace maintenance
