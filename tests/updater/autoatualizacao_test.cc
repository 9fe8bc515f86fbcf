/*
 * Tests the self-update. VersaoComparavel writes versions as zero-padded text. TerminaInstalacao,
 * run from the update folder, puts that copy over the executable in pasta_original and starts it.
 * AtualizaSkyfetch asks a local version service for a newer release, downloads it from a second
 * local service acting as the download server, unpacks it into the update folder and starts that
 * copy with terminar_instalacao=1. Every started program is the recording fixture program
 * installed by Partidas, which logs its folder and arguments to a file the tests read back. The
 * fake clock paces the waits, while ui's yield hook sleeps a millisecond so that real service
 * threads and processes can make progress.
 */
#include "updater/autoatualizacao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/path.h"
#include "runtime/lancador.h"
#include "support/fake_clock.h"
#include "support/partidas_fixture.h"
#include "support/recording_status.h"
#include "support/scripted_ui.h"
#include "support/temp_folder.h"
#include "support/zip_builder.h"
#include "update_service/service_fixture.h"
#include "updater/sessao_textos.h"
#include "support/test_env.h"

namespace updater {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using test_support::Partida;
using test_support::Partidas;

constexpr std::int32_t kToday = 82528;  // 11 December 2026

// Each field is padded to three digits, so comparing the text gives the numeric order for any
// field up to 999.
TEST(VersaoComparavelTest, ThreeDigitsEachSoThatTextOrderIsNumberOrder) {
  EXPECT_EQ(VersaoComparavel(1, 7, 11), "001.007.011");
  EXPECT_EQ(VersaoComparavel(0, 0, 0), "000.000.000");
  EXPECT_EQ(VersaoComparavel(12, 345, 6), "012.345.006");
  struct Case {
    int a[3];
    int b[3];
  } smaller[] = {
      {{1, 7, 11}, {1, 7, 12}},
      {{1, 7, 99}, {1, 7, 100}},  // as plain text "1.7.99" would sort after "1.7.100"
      {{1, 9, 0}, {1, 10, 0}},
      {{9, 255, 255}, {10, 0, 0}},
  };
  // For each pair, the first version's text must sort strictly before the second's.
  for (const Case& c : smaller) {
    EXPECT_LT(VersaoComparavel(c.a[0], c.a[1], c.a[2]), VersaoComparavel(c.b[0], c.b[1], c.b[2]))
        << c.a[0] << "." << c.a[1] << "." << c.a[2];
  }
}

class AutoatualizacaoTest : public ::testing::Test {
 protected:
  // Creates the program, configuration and temporary folders, then the update folder;
  // PastaAtualizacao is derived from parametros, so it can only be created after those fields are
  // set.
  AutoatualizacaoTest() {
    glo.PastaOriginal = folder / "sistema";
    glo.PastaConfiguracao = folder / "config";
    glo.PastaTemp = folder / "temp";
    for (const std::string& f : {glo.PastaOriginal, glo.PastaConfiguracao, glo.PastaTemp}) {
      EXPECT_TRUE(platform::MakeDirectory(f).ok());
    }
    parametros.pasta_original = glo.PastaOriginal;
    parametros.pasta_configuracao = glo.PastaConfiguracao;
    parametros.display = '0';
    parametros.manual = true;
    EXPECT_TRUE(util.CriaCaminho(parametros.PastaAtualizacao()));
    // The services' threads and the started programs need real time.
    ui.set_on_yield([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
  }

  std::string Sistema(const std::string& name) const {
    return platform::JoinPath(parametros.pasta_original, name);
  }
  std::string Atualizacao(const std::string& name) const {
    return platform::JoinPath(parametros.PastaAtualizacao(), name);
  }
  // An ASSERT inside this helper returns only from the helper, so it marks the test failed without
  // ending it.
  static void Escreve(const std::string& path, const std::string& data) {
    ASSERT_TRUE(platform::WriteFile(path, data).ok()) << path;
  }
  // The "<missing>" value lets one equality check cover both a file's absence and its contents.
  static std::string Le(const std::string& path) {
    std::string contents;
    if (!platform::ReadFile(path, &contents).ok()) return "<missing>";
    return contents;
  }
  // The bytes of the fixture program that records how it was started.
  static std::string Programa() { return Le(REGISTRA_LINHA); }

  // The exit code of the end the call returned; nullopt when the program goes on.
  static std::optional<int> Encerramento(const runtime::Fim& fim) {
    // A true Fim means the program should end with that exit code.
    if (fim) return fim.codigo();
    return std::nullopt;
  }

  // The folder is declared first because members are initialized in order and partidas is built
  // from its path.
  platform::testing::TempFolder folder;
  platform::FakeClock clock{kToday, platform::TimeValue(10, 0, 0)};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  // util holds the globals, the environment and the UI declared just above it.
  runtime::Utilitario util{glo, machine, ui};
  ParametrosSkyfetch parametros;
  Partidas partidas{folder / "partidas.txt"};
};

// --- The copy that finishes the replacement ---------------------------------

TEST_F(AutoatualizacaoTest, TerminaInstalacaoPutsItselfInPlaceAndStartsIt) {
  enum Onde { kSistema, kAtualizacao };
  struct Case {
    const char* nome;
    Onde zlib;             // where zlibwapi.dll is beforehand
    bool ls_na_copia;      // the update folder already has a library of its own
  } cases[] = {
      {"zlib in the system folder only", kSistema, false},
      {"zlib in the update folder only", kAtualizacao, false},
      {"the copy has its own ls library", kSistema, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    // Each round gets its own folders; the space in the configuration path checks that it reaches
    // the started program as a single argument.
    platform::testing::TempFolder round;
    parametros.pasta_original = round / "sistema";
    parametros.pasta_configuracao = round / "config com espaço";
    ASSERT_TRUE(util.CriaCaminho(parametros.PastaAtualizacao()));
    ASSERT_TRUE(util.CriaCaminho(parametros.pasta_configuracao));
    Escreve(Sistema("skyfetch.exe"), "skyfetch antigo");
    Escreve(Sistema("lsuz.dll"), "ls do sistema");
    Escreve(c.zlib == kSistema ? Sistema("zlibwapi.dll") : Atualizacao("zlibwapi.dll"), "zlib");
    if (c.ls_na_copia) Escreve(Atualizacao("lsproprio.dll"), "ls da copia");
    // Installs the recording program into the update folder under the executable's name, standing
    // as the copy that finishes the job.
    const std::string executavel = Partidas::Instala(parametros.PastaAtualizacao(), "skyfetch.exe");
    Partidas registro(round / "partidas.txt");

    // Exit code 0 means the copy replaced the old program and ended.
    EXPECT_EQ(Encerramento(TerminaInstalacao(parametros, util, executavel)), 0);

    EXPECT_EQ(Le(Sistema("skyfetch.exe")), Programa());
    const std::vector<Partida> iniciadas = registro.Le(1);
    ASSERT_EQ(iniciadas.size(), 1u);
    EXPECT_EQ(iniciadas[0].pasta, parametros.pasta_original);
    // The restarted program receives the configuration folder, the program folder, manual=1 and
    // DISPLAY=0, in that order.
    EXPECT_THAT(iniciadas[0].argumentos,
                ElementsAre("pc=" + parametros.pasta_configuracao,
                            "po=" + parametros.pasta_original, "manual=1", "DISPLAY=0"));
    // zlib ends up in both folders whichever one held it at first.
    EXPECT_EQ(Le(Sistema("zlibwapi.dll")), "zlib");
    EXPECT_EQ(Le(Atualizacao("zlibwapi.dll")), "zlib");
    // The system's lsuz.dll is copied into the update folder only when that folder has no library
    // of its own.
    EXPECT_EQ(Le(Atualizacao("lsuz.dll")), c.ls_na_copia ? "<missing>" : "ls do sistema");
  }
}

// A folder under the executable's name can never be deleted as a file, so every attempt to replace
// it fails.
TEST_F(AutoatualizacaoTest, TerminaInstalacaoEndsWithOneWhenTheOldOneStaysInTheWay) {
  // A folder under the executable's name cannot be deleted as a file.
  ASSERT_TRUE(util.CriaCaminho(Sistema("skyfetch.exe")));
  Escreve(platform::JoinPath(Sistema("skyfetch.exe"), "dentro.txt"), "x");
  const std::string executavel = Partidas::Instala(parametros.PastaAtualizacao(), "skyfetch.exe");
  // With no sleep in the yield hook, the hundred one-second waits pass on the fake clock alone.
  ui.set_on_yield({});  // nothing runs beside it: its 100 s need no real time
  for (const char display : {'0', '1'}) {
    SCOPED_TRACE(display);
    parametros.display = display;
    // Between 99000 and 101000 ms of fake time means a hundred attempts spaced one second apart.
    const std::int64_t antes = clock.paused_ms();

    EXPECT_EQ(Encerramento(TerminaInstalacao(parametros, util, executavel)), 1);
    // A hundred times, a second apart.
    EXPECT_GE(clock.paused_ms() - antes, 99000);
    EXPECT_LT(clock.paused_ms() - antes, 101000);
  }
  // Only one of the two display settings shows the fatal error; its text ends with a number in
  // parentheses.
  ASSERT_EQ(ui.fatal_errors().size(), 1u);  // only the displayed run shows it
  EXPECT_THAT(ui.fatal_errors()[0].message, testing::MatchesRegex(".+ \\([0-9]+\\)"));
  // A failed replacement starts nothing.
  EXPECT_THAT(partidas.Le(0), IsEmpty());
}

// --- Looking for a newer Skyfetch -----------------------------------------

class AtualizaSkyfetchTest : public AutoatualizacaoTest {
 protected:
  AtualizaSkyfetchTest() {
    releases = folder / "releases";
    EXPECT_TRUE(platform::MakeDirectory(releases).ok());
    EXPECT_TRUE(platform::MakeDirectory(platform::JoinPath(releases, "skyfetch")).ok());
  }

  // Skyfetch version v.r.b on the service.
  void Publica(const std::string& versao) {
    std::string pasta = platform::JoinPath(releases, "skyfetch");
    std::string resto = versao + ".";
    // The added trailing dot lets the last part be found like the others.
    for (std::size_t ponto; (ponto = resto.find('.')) != std::string::npos;
         resto = resto.substr(ponto + 1)) {
      pasta = platform::JoinPath(pasta, resto.substr(0, ponto));
      if (!platform::IsDirectory(pasta)) {
        ASSERT_TRUE(platform::MakeDirectory(pasta).ok());
      }
    }
    Escreve(platform::JoinPath(pasta, "iskyfetch.xml"), "<autoupdate></autoupdate>");
  }
  // Downloadable files sit directly in releases/skyfetch, not inside the version folders.
  std::string Servido(const std::string& name) const {
    return platform::JoinPath(platform::JoinPath(releases, "skyfetch"), name);
  }

  // Runs AtualizaSkyfetch against a version service whose download server
  // (a second service on the same releases) serves Skyfetch's files,
  // unless sem_servidores; what the services were asked is left in pedidos.
  std::optional<int> Atualiza(bool sem_servidores = false) {
    std::optional<int> fim;
    {
      update_service::ServiceConfig downloads;
      downloads.releases_folder = releases;
      // Port 0 lets each service pick a free port, which is read back with port().
      downloads.port = 0;
      update_service::testing::RunningService servidor(downloads, service_clock, download_log);
      update_service::ServiceConfig config = downloads;
      // A single mirror whose time window spans the whole day makes the download server always
      // available.
      if (!sem_servidores) {
        config.mirrors = {{"http://127.0.0.1:" + std::to_string(servidor.port()) +
                               "/autoupdate/system/release/skyfetch",
                           "00:00:00", "23:59:59"}};
      }
      // The version service shares the download service's releases folder and differs only in its
      // mirror list.
      update_service::testing::RunningService servico(config, service_clock, service_log);
      ServiceSettings settings;
      settings.base_address = "http://127.0.0.1:" + std::to_string(servico.port());
      settings.maker_domain = "127.0.0.1";
      UpdateServiceClient cliente(glo, util, clock, settings, 0, parametros.manual);
      runtime::Lancador lancador(glo, util);
      ZipExtractor extrator(glo, util, clock, lancador);
      Componentes componentes(parametros, util, clock, cliente, extrator, status);
      fim = Encerramento(
          AtualizaSkyfetch(parametros, util, cliente, componentes, extrator, status));
    }  // the services write their log lines once they have stopped
    // The logs are read only after both services have gone out of scope, since their lines are
    // written once they stop.
    pedidos = Le(folder / "service.log") + Le(folder / "downloads.log");
    return fim;
  }

  std::string releases;
  std::string pedidos;
  test_support::RecordingStatus status;
  // The services run on a clock of their own, separate from the clock the updater waits on.
  platform::FakeClock service_clock{kToday, platform::TimeValue(10, 0, 0)};
  update_service::RequestLog service_log{folder / "service.log", service_clock};
  update_service::RequestLog download_log{folder / "downloads.log", service_clock};
};

TEST_F(AtualizaSkyfetchTest, ANewerSkyfetchIsFetchedAndStartedToFinishTheReplacement) {
  struct Case {
    const char* nome;
    std::optional<std::uint32_t> modo;
  } cases[] = {
      {"archive that records the program's mode", 0755},
      // Archives made on Windows record no Unix mode at all.
      {"archive without Unix attributes", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    platform::testing::TempFolder round;
    parametros.pasta_original = round / "sistema";
    parametros.pasta_configuracao = round / "config";
    ASSERT_TRUE(util.CriaCaminho(parametros.PastaAtualizacao()));
    ASSERT_TRUE(util.CriaCaminho(parametros.pasta_configuracao));
    releases = round / "releases";
    ASSERT_TRUE(util.CriaCaminho(platform::JoinPath(releases, "skyfetch")));
    Publica("1.7.12");
    ASSERT_TRUE(
        test_support::WriteZip(Servido("skyfetch.zip"), {{"skyfetch.exe", Programa(), c.modo}}));
    Partidas registro(round / "partidas.txt");

    // Exit code 0: the running program ends once it has started the fetched copy.
    EXPECT_EQ(Atualiza(), 0);

    EXPECT_EQ(Le(Atualizacao("skyfetch.exe")), Programa());
    // The downloaded archive is removed once it has been unpacked.
    EXPECT_FALSE(platform::PathExists(Atualizacao("skyfetch.zip")));
    const std::vector<Partida> iniciadas = registro.Le(1);
    ASSERT_EQ(iniciadas.size(), 1u);
    EXPECT_EQ(iniciadas[0].pasta, parametros.PastaAtualizacao());
    EXPECT_THAT(iniciadas[0].argumentos,
                ElementsAre("terminar_instalacao=1", "manual=1", "display=0",
                            "po=" + parametros.pasta_original,
                            "pc=" + parametros.pasta_configuracao));
    // The version request names the current version 1.7.11, so the published 1.7.12 counts as
    // newer.
    EXPECT_THAT(pedidos, HasSubstr("lb=skyfetch vi=1.7.11"));
    EXPECT_THAT(pedidos, HasSubstr("GET /autoupdate/system/release/skyfetch/skyfetch.zip 200"));
  }
}

// A fetched executable that cannot be started returns no end, so the running program carries on.
TEST_F(AtualizaSkyfetchTest, ASkyfetchThatCannotStartLeavesTheOldOneGoingOn) {
  Publica("1.7.12");
  // Bytes that no system runs.
  Escreve(Servido("skyfetch.exe"), "MZ" + std::string(2000, '\x01'));

  EXPECT_EQ(Atualiza(), std::nullopt);
  EXPECT_THAT(pedidos, HasSubstr("GET /autoupdate/system/release/skyfetch/skyfetch.exe 200"));
}

// Without an archive the bare executable is fetched; only the two named libraries are copied to
// the update folder, and outra.dll is not.
TEST_F(AtualizaSkyfetchTest, TheBareExecutableWhenThereIsNoArchive) {
  Publica("1.7.12");
  Escreve(Servido("skyfetch.exe"), Programa());
  Escreve(Sistema("lspuzipx.dll"), "lsp");
  Escreve(Sistema("zlibwapi.dll"), "zlib");
  Escreve(Sistema("outra.dll"), "outra");

  EXPECT_EQ(Atualiza(), 0);

  const std::vector<Partida> iniciadas = partidas.Le(1);
  ASSERT_EQ(iniciadas.size(), 1u);
  EXPECT_EQ(iniciadas[0].pasta, parametros.PastaAtualizacao());
  EXPECT_EQ(Le(Atualizacao("lspuzipx.dll")), "lsp");
  EXPECT_EQ(Le(Atualizacao("zlibwapi.dll")), "zlib");
  EXPECT_FALSE(platform::PathExists(Atualizacao("outra.dll")));
}

TEST_F(AtualizaSkyfetchTest, NothingHappensWithoutANewerVersionOrAWayToFetchIt) {
  enum Situacao { kMesmaVersao, kModoLocal, kSemServidores, kSemArquivos };
  struct Case {
    const char* nome;
    Situacao situacao;
    bool consulta;  // the service was asked for the version
  } cases[] = {
      {"the service has 1.7.11", kMesmaVersao, true},
      {"local mode", kModoLocal, false},
      {"no download server", kSemServidores, true},
      {"the server has neither file", kSemArquivos, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nome);
    platform::testing::TempFolder round;
    releases = round / "releases";
    ASSERT_TRUE(util.CriaCaminho(platform::JoinPath(releases, "skyfetch")));
    Publica(c.situacao == kMesmaVersao ? "1.7.11" : "1.7.12");
    if (c.situacao != kSemArquivos) {
      ASSERT_TRUE(
          test_support::WriteZip(Servido("skyfetch.zip"), {{"skyfetch.exe", Programa(), 0755}}));
    }
    // A non-empty local path switches on local mode, which never asks the service at all.
    parametros.local = c.situacao == kModoLocal ? folder / "local" : "";
    // Emptying both logs makes pedidos show only this round's requests.
    for (const char* log : {"service.log", "downloads.log"}) {
      ASSERT_TRUE(platform::WriteFile(folder / log, "").ok());
    }

    EXPECT_EQ(Atualiza(c.situacao == kSemServidores), std::nullopt);

    // Every case except local mode still asks for the version; none of them downloads the archive
    // or leaves an executable behind.
    EXPECT_EQ(pedidos.find("lb=skyfetch") != std::string::npos, c.consulta) << pedidos;
    EXPECT_THAT(pedidos, Not(HasSubstr("skyfetch.zip 200")));
    EXPECT_FALSE(platform::PathExists(Atualizacao("skyfetch.exe")));
  }
  // No round starts any program.
  EXPECT_THAT(partidas.Le(0), IsEmpty());
}

}  // namespace
}  // namespace updater
