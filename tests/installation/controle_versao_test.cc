// The version record and the update trigger: the decision with its
// tolerance, which executables are guarded, the staged-release search and its
// question, the out-of-date window with its timer and close request flag, and
// the installation's highest version.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "installation/controle_versao.h"
#include "installation/instalacao.h"
#include "runtime/lancador.h"
#include "support/partidas_fixture.h"
#include "support/scripted_outdated_view.h"
#include "support/utilitario_fixture.h"
#include "text/case.h"

namespace installation {
namespace {

using namespace test_support;

using platform::IniRead;
using platform::IniWrite;
using platform::JoinPath;
using test_support::Partida;
using test_support::Partidas;

// Each case gives the running version, the recorded one and the last build of the release before
// the recorded one. Within one release the gap is the build difference: 2.3.7 against 2.3.10 is 3
// behind and tolerated, while 2.3.6 is 4 behind and out of date. Anything newer than the record,
// and anything at all against an empty 0.0.0 record, is recorded.
TEST(DecideTest, ToleratesUpToThreeBuildsBehind) {
  struct Caso {
    NumeroVersao executando;
    NumeroVersao registrada;
    int compilacao_release_anterior;
    Decisao esperada;
  };
  const Caso casos[] = {
      {{2, 3, 8}, {2, 3, 10}, 0, Decisao::kNada},
      {{2, 3, 7}, {2, 3, 10}, 0, Decisao::kNada},
      {{2, 3, 6}, {2, 3, 10}, 0, Decisao::kDesatualizado},
      {{2, 3, 11}, {2, 3, 10}, 0, Decisao::kRegistra},
      // One release behind: the previous release's remaining builds count.
      {{2, 3, 8}, {2, 4, 1}, 9, Decisao::kNada},
      {{2, 3, 6}, {2, 4, 1}, 9, Decisao::kDesatualizado},
      {{2, 3, 5}, {2, 4, 1}, 9, Decisao::kDesatualizado},
      {{2, 3, 9}, {2, 5, 0}, 9, Decisao::kDesatualizado},
      {{2, 4, 0}, {2, 3, 50}, 0, Decisao::kRegistra},
      {{3, 0, 0}, {2, 9, 9}, 0, Decisao::kRegistra},
      {{1, 9, 9}, {2, 0, 0}, 0, Decisao::kDesatualizado},
      {{1, 1, 3}, {0, 0, 0}, 0, Decisao::kRegistra},  // nothing recorded
  };
  for (const Caso& caso : casos) {
    // The trace names the failing pair, since every case runs in one test.
    SCOPED_TRACE(TextoVersao(caso.executando) + " vs " + TextoVersao(caso.registrada));
    EXPECT_EQ(Decide(caso.executando, caso.registrada, caso.compilacao_release_anterior),
              caso.esperada);
  }
}

class ControleVersaoTest : public test_support::UtilitarioTest {
 protected:
  // Dados and tmp must exist before any guard runs, because the version record and the staging
  // area live there. skyfetch.exe alone is installed through Partidas, so its starts can be read
  // back from partidas.txt by partidas.Le.
  ControleVersaoTest() {
    DaTempoAosProcessos();
    glo.Sistema = "Merivault";
    glo.PastaDados = pasta / "Dados";
    glo.NomeComputador = "PC1";
    EXPECT_TRUE(platform::MakeDirectory(glo.PastaDados).ok());
    EXPECT_TRUE(platform::MakeDirectory(pasta / "tmp").ok());
    glo.Componentes["skyfetch.exe"] = Partidas::Instala(glo.PastaOriginal, "skyfetch.exe");
    glo.Componentes["merivault.exe"] = JoinPath(glo.PastaOriginal, "merivault.exe");
    glo.Componentes["quorvist.exe"] = JoinPath(glo.PastaOriginal, "quorvist.exe");
  }

  // Runs the guard; the exit code when it ended the program.
  std::optional<int> Verifica(const std::string& executavel, NumeroVersao versao,
                              bool parametro_versao = false) {
    // A runtime::Fim that tests true means the guard ended the program; false means the run goes
    // on.
    const runtime::Fim fim =
        controle.VerificaVersao(JoinPath(glo.PastaOriginal, executavel), versao, parametro_versao);
    if (fim) return fim.codigo();
    return std::nullopt;
  }

  // Writes the three current-version keys and the previous release's last build, which Decide uses
  // when the running version is one release behind.
  void GravaAtual(const std::string& secao, NumeroVersao v, int compilacao_anterior = 0) {
    ASSERT_TRUE(IniWrite(arquivo, secao, "Versao:Atual", std::to_string(v.Versao), platform::DefaultFileSystem()).ok());
    ASSERT_TRUE(IniWrite(arquivo, secao, "Release:Atual", std::to_string(v.Release), platform::DefaultFileSystem()).ok());
    ASSERT_TRUE(IniWrite(arquivo, secao, "Compilacao:Atual", std::to_string(v.Compilacao), platform::DefaultFileSystem()).ok());
    ASSERT_TRUE(IniWrite(arquivo, secao, "Compilacao:ReleaseAnterior",
                         std::to_string(compilacao_anterior), platform::DefaultFileSystem()).ok());
  }
  // A missing key reads as -1, so an absent record shows up as {-1, -1, -1} rather than as a real
  // version.
  NumeroVersao LeAtual(const std::string& secao) const {
    return {std::stoi(IniRead(arquivo, secao, "Versao:Atual", "-1")),
            std::stoi(IniRead(arquivo, secao, "Release:Atual", "-1")),
            std::stoi(IniRead(arquivo, secao, "Compilacao:Atual", "-1"))};
  }

  // A staged build folder of a label, complete or still downloading.
  std::string Prepara(const std::string& rotulo, const std::string& niveis, bool completa) {
    // Staged builds sit under tmp/update/<label>/<version>/<release>/<build>. A download.flg file
    // inside marks the download as complete, and the search ignores a folder without it.
    const std::string build = JoinPath(pasta / "tmp/update", rotulo + "/" + niveis);
    EXPECT_TRUE(util.CriaCaminho(build));
    if (completa) Escreve(JoinPath(build, "download.flg"), "");
    return build;
  }

  // Every skyfetch start ends with the configuration and original folders, after the given
  // arguments.
  std::vector<std::string> ArgumentosSkyfetch(const std::vector<std::string>& antes) const {
    std::vector<std::string> args = antes;
    args.push_back("pc=" + glo.PastaConfiguracao);
    args.push_back("po=" + glo.PastaOriginal);
    return args;
  }

  const std::string arquivo = pasta / "Dados/ConfigVer.tps";
  const std::string bandeira = pasta / "tmp/toupdate.flg";
  Partidas partidas{pasta / "partidas.txt"};
  Instalacao instalacao{glo, util, clock, ParametrosLinha{}};
  runtime::Lancador lancador{glo, util};
  ScriptedOutdatedView janela;
  // Members are built in declaration order, so instalacao, lancador and janela already exist when
  // controle takes them.
  ControleVersao controle{glo, util, clock, ui, instalacao, lancador, janela};
};

// --- Which programs are guarded ------------------------------------------------

TEST_F(ControleVersaoTest, OnlyTheMainExecutablesAreGuarded) {
  struct Caso {
    const char* executavel;
    bool com_merivault;
    bool parametro_versao;
    bool registra;
  };
  // Names are matched whole and without regard to case. merimon and quorvist are guarded only
  // while a merivault component is configured, merivault.exe always, and a start with versao=1 is
  // never guarded.
  const Caso casos[] = {
      {"merivault.exe", true, false, true},
      {"MeriVault.EXE", true, false, true},
      {"merimon.exe", true, false, true},
      {"quorvist.exe", true, false, true},
      {"quorvist.exe", false, false, false},  // Quorvist alone is not guarded
      {"merimon.exe", false, false, false},
      {"merivault.exe", false, false, true},
      {"merivault.exe", true, true, false},   // started with versao=1
      {"tabwarden.exe", true, false, false},
      {"mon.exe", true, false, false},        // a part of a name is not the name
      {"vault.exe", true, false, false},
      {"", true, false, false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(std::string(caso.executavel) + (caso.com_merivault ? " +merivault" : "") +
                 (caso.parametro_versao ? " versao=1" : ""));
    (void)platform::RemoveFile(arquivo, platform::DefaultFileSystem());
    // A blank component path stands for a missing merivault.
    glo.Componentes["merivault.exe"] =
        caso.com_merivault ? JoinPath(glo.PastaOriginal, "merivault.exe") : "";
    EXPECT_EQ(Verifica(caso.executavel, {1, 1, 3}, caso.parametro_versao), std::nullopt);
    if (caso.registra) {
      // The record's section is the executable name in lower case, e.g. MeriVault.EXE is recorded
      // under merivault.exe.
      EXPECT_EQ(LeAtual(text::Minusculas(caso.executavel)), (NumeroVersao{1, 1, 3}));
    } else {
      EXPECT_FALSE(platform::PathExists(arquivo));
    }
  }
  // A first run on an empty record only registers: no window opens and nothing is started in any
  // case.
  EXPECT_EQ(janela.opened_count(), 0);
  EXPECT_TRUE(partidas.Le(0).empty());
}

TEST_F(ControleVersaoTest, NewerVersionIsRecordedWithThePreviousReleaseWithoutAWindow) {
  glo.VersaoAnterior = "2.3.9";
  // The 12 stored as the previous release's last build must be replaced by the 9 taken from
  // glo.VersaoAnterior "2.3.9", which is split into its three pieces.
  GravaAtual("merivault.exe", {2, 3, 9}, 12);
  EXPECT_EQ(Verifica("merivault.exe", {2, 4, 1}), std::nullopt);
  EXPECT_EQ(LeAtual("merivault.exe"), (NumeroVersao{2, 4, 1}));
  EXPECT_EQ(IniRead(arquivo, "merivault.exe", "Versao:ReleaseAnterior"), "2");
  EXPECT_EQ(IniRead(arquivo, "merivault.exe", "Release:ReleaseAnterior"), "3");
  EXPECT_EQ(IniRead(arquivo, "merivault.exe", "Compilacao:ReleaseAnterior"), "9");

  // A blank previous release blanks the pieces.
  glo.VersaoAnterior = "";
  EXPECT_EQ(Verifica("merivault.exe", {2, 4, 2}), std::nullopt);
  // The default "x" is not returned, so the key exists but is blank.
  EXPECT_EQ(IniRead(arquivo, "merivault.exe", "Compilacao:ReleaseAnterior", "x"), "");
  EXPECT_EQ(janela.opened_count(), 0);
}

TEST_F(ControleVersaoTest, GarbageInTheVersionFileReadsAsZero) {
  Escreve(arquivo,
          "[merivault.exe]\r\nVersao:Atual=abc\r\nRelease:Atual=\r\nCompilacao:Atual=7x\r\n"
          "[PC1]\r\nDataUltimaBuscaPelaRede=ontem\r\n");
  // Every garbage value reads below 1.1.3, so the running version is recorded over it.
  EXPECT_EQ(Verifica("merivault.exe", {1, 1, 3}), std::nullopt);
  EXPECT_EQ(LeAtual("merivault.exe"), (NumeroVersao{1, 1, 3}));
  // The date of the last search was no date: the search ran today.
  EXPECT_EQ(IniRead(arquivo, "PC1", "DataUltimaBuscaPelaRede"), std::to_string(clock.Today()));
}

TEST_F(ControleVersaoTest, EqualOrToleratedVersionWritesNothing) {
  GravaAtual("merivault.exe", {2, 3, 10});
  // A byte-for-byte copy of the file shows that a tolerated or equal run rewrites nothing at all.
  const std::string antes = Le(arquivo);
  EXPECT_EQ(Verifica("merivault.exe", {2, 3, 10}), std::nullopt);
  EXPECT_EQ(Le(arquivo), antes);  // not even the date of a search
  // 2.3.8 is two builds behind the recorded 2.3.10: tolerated, and the record is not lowered to
  // it.
  EXPECT_EQ(Verifica("merivault.exe", {2, 3, 8}), std::nullopt);
  EXPECT_EQ(LeAtual("merivault.exe"), (NumeroVersao{2, 3, 10}));
  EXPECT_EQ(janela.opened_count(), 0);
}

TEST_F(ControleVersaoTest, ServiceModeNeitherAsksNorStops) {
  // Recorded 2.5.0 against running 2.3.9 is out of date, and a complete 2.6.1 is staged. Each run
  // is therefore asked to do both the search and the window, and must do neither.
  GravaAtual("merivault.exe", {2, 5, 0});
  Prepara("merivault", "2/6/1", true);
  for (bool servico : {true, false}) {
    glo.ModoServico = servico;
    ui.set_can_ask(servico);  // a console nobody answers counts as a service
    EXPECT_EQ(Verifica("merivault.exe", {2, 3, 9}), std::nullopt);
  }
  EXPECT_EQ(LeAtual("merivault.exe"), (NumeroVersao{2, 5, 0}));
  // The staged-release search never ran, since it would have written today's date here.
  EXPECT_EQ(IniRead(arquivo, "PC1", "DataUltimaBuscaPelaRede"), "");
  EXPECT_FALSE(platform::PathExists(bandeira));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(janela.opened_count(), 0);
  EXPECT_TRUE(partidas.Le(0).empty());
}

// --- The out-of-date window --------------------------------------------------

TEST_F(ControleVersaoTest, OutOfDateWindowAnnouncesItselfAndEndsAfterNao) {
  // Running 2.3.6 against the recorded 2.3.10 is four builds behind, so the window opens.
  GravaAtual("merivault.exe", {2, 3, 10});
  // What the flag looked like while the window was open, by time.
  bool bandeira_antes_do_tique = false;
  // The starting values are the opposite of the expected ones, so a flag never sampled fails the
  // test.
  bool bandeira_depois_do_tique = true;
  // The UI yields while the window waits, and the paused clock tells the callback where it is.
  // Before about 2 s the flag must exist, between 2.1 s and 4 s it must be gone, and at 5 s the
  // user answers No.
  ui.set_on_yield([&] {
    if (!janela.open()) return;
    const std::int64_t ms = clock.paused_ms();
    if (ms < 1900) bandeira_antes_do_tique = platform::PathExists(bandeira);
    if (ms > 2100 && ms < 4000) bandeira_depois_do_tique = platform::PathExists(bandeira);
    if (ms >= 5000) janela.Press(OutdatedAnswer::kNo);
  });
  EXPECT_EQ(Verifica("merivault.exe", {2, 3, 6}), 0);

  EXPECT_EQ(janela.opened_count(), 1);
  EXPECT_FALSE(janela.open());
  // The window's title is glo.Sistema.
  EXPECT_EQ(janela.title(), "Merivault");
  EXPECT_EQ(janela.prompts(),
            (std::vector<std::string>{
                "Esse sistema está desatualizado.",
                "A versão que você está tentando executar é a 2.3.6, e no entanto a última "
                "versão executada nessa pasta/instalação é a 2.3.10.",
                "É necessário atualizar esse sistema, pois de uma versão para outra é comum "
                "ocorrer mudanças na estrutura dos dados armazenados, e executar uma versão "
                "antiga pode provocar danos à base.",
                "Procurar atualização desse sistema agora?"}));
  EXPECT_TRUE(bandeira_antes_do_tique);
  EXPECT_FALSE(bandeira_depois_do_tique);
  EXPECT_FALSE(platform::PathExists(bandeira));
  // Closed at 5 s, then the 1 s wait.
  EXPECT_GE(clock.paused_ms(), 6000);
  EXPECT_LT(clock.paused_ms(), 6200);
  // An out-of-date run never lowers the record.
  EXPECT_EQ(LeAtual("merivault.exe"), (NumeroVersao{2, 3, 10}));
  EXPECT_TRUE(partidas.Le(0).empty());
}

TEST_F(ControleVersaoTest, SimStartsTheUpdater) {
  GravaAtual("merivault.exe", {2, 5, 0});
  ui.set_on_yield([&] {
    // Yes at 3 s instead of No.
    if (clock.paused_ms() >= 3000) janela.Press(OutdatedAnswer::kYes);
  });
  EXPECT_EQ(Verifica("merivault.exe", {2, 3, 9}), 0);
  const std::vector<Partida> inicios = partidas.Le(1);
  ASSERT_EQ(inicios.size(), 1u);
  // An answer of Yes starts skyfetch with manual=1 only, without a staged folder.
  EXPECT_EQ(inicios[0].argumentos, ArgumentosSkyfetch({"manual=1"}));
  EXPECT_FALSE(platform::PathExists(bandeira));
}

TEST_F(ControleVersaoTest, WindowClosesWhenAnotherAnnouncesItselfOrAfter180Seconds) {
  struct Caso {
    // Both times are measured from the start of the case, because the paused clock keeps running
    // across cases.
    std::int64_t outro_ms;  // when another window writes the flag; 0: never
    std::int64_t fecha_ms;  // when this one closes, at the latest
  };
  // A foreign Fechar=1 written at 10 s must close this window by about 10.1 s. With no such write,
  // it closes on its own at 180 s.
  const Caso casos[] = {{10000, 10100}, {0, 180000}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.outro_ms);
    GravaAtual("merivault.exe", {2, 3, 10});
    const std::int64_t inicio = clock.paused_ms();
    std::int64_t fechou = -1;
    // Guards against writing the flag again after this window has removed it.
    bool escreveu = false;
    ui.set_on_yield([&] {
      const std::int64_t ms = clock.paused_ms() - inicio;
      if (caso.outro_ms != 0 && !escreveu && ms >= caso.outro_ms) {
        escreveu = IniWrite(bandeira, "Fechar", "Fechar", "1", platform::DefaultFileSystem()).ok();
      }
      // Keeps the first moment the window was seen closed.
      if (fechou < 0 && !janela.open()) fechou = ms;
    });
    EXPECT_EQ(Verifica("merivault.exe", {2, 3, 6}), 0);
    EXPECT_GE(fechou, caso.fecha_ms - 100);
    EXPECT_LE(fechou, caso.fecha_ms + 20);
    // The flag is gone in both cases, whether this window or the other one wrote it.
    EXPECT_FALSE(platform::PathExists(bandeira));
  }
  EXPECT_TRUE(partidas.Le(0).empty());
}

// --- A release already staged ---------------------------------------------------

TEST_F(ControleVersaoTest, StagedReleaseIsOfferedAndInstalled) {
  // Running 1.1.3 is newer than the recorded 1.1.2, yet the complete staged 1.1.7 is offered
  // first.
  GravaAtual("merivault.exe", {1, 1, 2});
  const std::string build = Prepara("merivault", "1/1/7", true);
  ui.QueueAnswer(ui::kButtonYes);
  glo.Parametros = "";
  EXPECT_EQ(Verifica("merivault.exe", {1, 1, 3}), 0);

  ASSERT_EQ(ui.messages().size(), 1u);
  const ui::MessageBox& caixa = ui.messages()[0];
  EXPECT_EQ(caixa.caption, "Atualização Disponível");
  EXPECT_EQ(caixa.text,
            "Você está executando a versão 1.1.3 do Merivault.||A versão 1.1.7 já foi baixada e "
            "está pronta para ser instalada.||Posso instalar agora?");
  EXPECT_EQ(caixa.icon, ui::Icon::kQuestion);
  EXPECT_EQ(caixa.buttons, ui::kButtonYes | ui::kButtonNo);
  EXPECT_EQ(caixa.default_button, ui::kButtonYes);

  // Run and Parm in this computer's section hold the program and its parameters, presumably for a
  // restart after the installer; here there are no parameters.
  EXPECT_EQ(IniRead(arquivo, "PC1", "Run"), JoinPath(glo.PastaOriginal, "merivault.exe"));
  EXPECT_EQ(IniRead(arquivo, "PC1", "Parm"), "");
  EXPECT_EQ(IniRead(arquivo, "PC1", "DataUltimaBuscaPelaRede"), std::to_string(clock.Today()));
  const std::vector<Partida> inicios = partidas.Le(1);
  ASSERT_EQ(inicios.size(), 1u);
  // The staged start adds the build folder and the label the release was staged under.
  EXPECT_EQ(inicios[0].argumentos,
            ArgumentosSkyfetch({"manual=1", "local=" + build, "sul=merivault"}));
  // Nothing recorded: the new release records itself.
  EXPECT_EQ(LeAtual("merivault.exe"), (NumeroVersao{1, 1, 2}));
}

TEST_F(ControleVersaoTest, StartedWithParametersTheStagedReleaseIsInstalledWithoutAsking) {
  GravaAtual("quorvist.exe", {1, 1, 2});
  // Quorvist's releases are staged under its update label.
  const std::string build = Prepara("quorvist3", "1/1/7", true);
  // Non-blank start parameters skip the question, and the parameters are stored verbatim, quotes
  // included.
  glo.Parametros = "pc=\"/x y\" nota.xml";
  EXPECT_EQ(Verifica("quorvist.exe", {1, 1, 3}), 0);
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(IniRead(arquivo, "PC1", "Parm"), "pc=\"/x y\" nota.xml");
  const std::vector<Partida> inicios = partidas.Le(1);
  ASSERT_EQ(inicios.size(), 1u);
  EXPECT_EQ(inicios[0].argumentos,
            ArgumentosSkyfetch({"manual=1", "local=" + build, "sul=quorvist3"}));
}

TEST_F(ControleVersaoTest, StagedReleaseDeclinedGoesOnToTheDecision) {
  GravaAtual("merivault.exe", {1, 1, 2});
  Prepara("merivault", "1/1/7", true);
  ui.QueueAnswer(ui::kButtonNo);
  // After No the decision runs: 1.1.3 is newer than 1.1.2 and is recorded.
  EXPECT_EQ(Verifica("merivault.exe", {1, 1, 3}), std::nullopt);
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(LeAtual("merivault.exe"), (NumeroVersao{1, 1, 3}));
  // Not asked again before three days have passed.
  GravaAtual("merivault.exe", {1, 1, 2});
  EXPECT_EQ(Verifica("merivault.exe", {1, 1, 3}), std::nullopt);
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(partidas.Le(0).empty());
}

TEST_F(ControleVersaoTest, StagingAreaSearch) {
  struct Caso {
    const char* descricao;
    std::vector<std::pair<std::string, bool>> builds;  // folders, complete or not
    int dias_desde_a_busca;                            // 0: never searched
    const char* oferecida;                             // nullptr: nothing offered
  };
  const Caso casos[] = {
      {"greatest complete build", {{"1/1/5", true}, {"1/1/7", false}}, 0, "1.1.5"},
      {"numbers, not texts", {{"1/9/9", true}, {"1/10/0", true}}, 0, "1.10.0"},
      {"only the greatest release", {{"1/1/9", true}, {"1/2/1", false}}, 0, nullptr},
      {"nothing complete", {{"1/2/4", false}}, 0, nullptr},
      {"older version", {{"0/9/9", true}}, 0, nullptr},
      {"the running one", {{"1/1/3", true}}, 0, nullptr},
      {"not numbers", {{"novo/1/9", true}}, 0, nullptr},
      {"searched 3 days ago", {{"1/1/7", true}}, 3, nullptr},
      {"searched 4 days ago", {{"1/1/7", true}}, 4, "1.1.7"},
  };
  // Counts the renamed staging folders so that each one gets a free name.
  int n = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.descricao);
    (void)platform::RemoveFile(arquivo, platform::DefaultFileSystem());
    // A fresh staging area per case.
    if (platform::PathExists(pasta / "tmp/update")) {
      ASSERT_TRUE(
          platform::RenameFile(pasta / "tmp/update", pasta / ("velha" + std::to_string(++n)), platform::DefaultFileSystem()).ok());
    }
    for (const auto& [niveis, completa] : caso.builds) Prepara("merivault", niveis, completa);
    // A value of 0 leaves the date unwritten, which counts as never searched.
    if (caso.dias_desde_a_busca != 0) {
      ASSERT_TRUE(IniWrite(arquivo, "PC1", "DataUltimaBuscaPelaRede",
                           std::to_string(clock.Today() - caso.dias_desde_a_busca), platform::DefaultFileSystem()).ok());
    }
    GravaAtual("merivault.exe", {1, 1, 2});
    const std::size_t perguntas = ui.messages().size();
    // A question not expected takes its default, Yes, and ends the process.
    if (caso.oferecida != nullptr) ui.QueueAnswer(ui::kButtonNo);
    EXPECT_EQ(Verifica("merivault.exe", {1, 1, 3}), std::nullopt);
    if (caso.oferecida == nullptr) {
      EXPECT_EQ(ui.messages().size(), perguntas);
    } else {
      ASSERT_EQ(ui.messages().size(), perguntas + 1);
      // The offered version appears in the text as dotted numbers, e.g. folder 1/10/0 is 1.10.0.
      EXPECT_NE(ui.messages().back().text.find(std::string("A versão ") + caso.oferecida +
                                               " já foi baixada"),
                std::string::npos)
          << ui.messages().back().text;
    }
  }
}

// --- The installation's highest version -----------------------------------------

TEST_F(ControleVersaoTest, VersionRecordKeepsTheHighestVersionOfTheSystem) {
  glo.Sistema = "Tabwarden Files";
  // The system version 1.1.3 is written as "001.001.003".
  glo.Versao = 1;
  glo.Release = 1;
  glo.Compilacao = 3;
  glo.DataCompilacao = platform::DayNumber(2019, 12, 18);
  const std::string config_i = pasta / "Dados/ConfigI.tps";
  struct Caso {
    std::optional<std::string> gravada;
    std::string esperada;
  };
  // The recorded value is replaced only when it is lower as text. "1.2.0" is kept because '1'
  // sorts above the '0' of "001".
  const Caso casos[] = {
      {std::nullopt, "001.001.003"},
      {"001.001.002", "001.001.003"},
      {"001.001.003", "001.001.003"},
      {"001.002.000", "001.002.000"},
      {"1.2.0", "1.2.0"},  // compared as text, as every program does
      {"lixo", "001.001.003"},  // no version: damage, never the highest
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.gravada.value_or("(none)"));
    // Sections and keys are read without regard to case: the record is written under "tabwarden
    // files" and read as "Tabwarden Files".
    Escreve(arquivo, caso.gravada ? "[tabwarden files]\r\nVersao=" + *caso.gravada + "\r\n" : "");
    // ConfigI.tps holds older Versao and DataVersao entries for the system. When the record is
    // written, both sections are removed and the rest is kept.
    Escreve(config_i, "[Versao]\r\nTabwarden Files=1.0.0\r\n[globalmachine]\r\nuid=abc\r\n"
                      "[DataVersao]\r\nTabwarden Files=79000\r\n");
    // A false Fim means the registration lets the run go on.
    ASSERT_FALSE(controle.RegistraVersao());
    // An absent record (nullopt) never equals a string, so that case writes.
    const bool escreveu = caso.esperada != caso.gravada;
    EXPECT_EQ(IniRead(arquivo, "Tabwarden Files", "Versao"), caso.esperada);
    EXPECT_EQ(IniRead(arquivo, "tabwarden files", "DataVersao"), escreveu ? "79978" : "");
    EXPECT_EQ(Le(config_i), escreveu ? "[globalmachine]\r\nuid=abc\r\n"
                                     : "[Versao]\r\nTabwarden Files=1.0.0\r\n[globalmachine]\r\n"
                                       "uid=abc\r\n[DataVersao]\r\nTabwarden Files=79000\r\n");
  }
}

TEST_F(ControleVersaoTest, TabwardenOnlyRecordsItsVersion) {
  glo.Sistema = "Tabwarden Files";
  glo.Versao = 1;
  glo.Release = 1;
  glo.Compilacao = 3;
  // Without arguments the guard checks glo.CaminhoPrograma.
  glo.CaminhoPrograma = JoinPath(glo.PastaOriginal, "tabwarden.exe");
  // Even a complete staged release is not offered to tabwarden.
  Prepara("tabwarden", "1/1/7", true);
  EXPECT_FALSE(controle.VerificaVersao(/*parametro_versao=*/false));
  EXPECT_FALSE(controle.RegistraVersao());
  // Only the highest-version section is written, with no per-executable record.
  EXPECT_EQ(platform::IniSections(arquivo), std::vector<std::string>{"tabwarden files"});
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(partidas.Le(0).empty());
}

// The version file cannot grow (a full disk) by more than the first key of a
// record: the record is written whole or not at all, and the system log says
// why, while the run goes on.
TEST_F(ControleVersaoTest, RecordThatCannotBeWrittenLeavesTheFileWholeAndIsLogged) {
  glo.Sistema = "Tabwarden Files";
  glo.Versao = 2;
  glo.VersaoAnterior = "2.3.9";
  glo.DataCompilacao = platform::DayNumber(2019, 12, 18);
  struct Caso {
    const char* registro;
    std::function<void()> grava;
    std::vector<std::pair<const char*, const char*>> chaves;  // section, key
  };
  const Caso casos[] = {
      {"guard", [&] { (void)Verifica("merivault.exe", {2, 4, 1}); },
       {{"merivault.exe", "Versao:Atual"}, {"merivault.exe", "Release:Atual"},
        {"merivault.exe", "Compilacao:Atual"}, {"merivault.exe", "Versao:ReleaseAnterior"},
        {"merivault.exe", "Release:ReleaseAnterior"},
        {"merivault.exe", "Compilacao:ReleaseAnterior"}}},
      {"highest version", [&] { (void)controle.RegistraVersao(); },
       {{"tabwarden files", "Versao"}, {"tabwarden files", "DataVersao"}}},
  };
  // The system log's path, which is expected to hold the failure message.
  const std::string log = util.CaminhoLog(util.RegistraLog("sistema"));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.registro);
    // The staged-release search already ran today; the comment makes room
    // for the log's line under the same limit.
    const std::string antes = "[PC1]\r\nDataUltimaBuscaPelaRede=" +
                              std::to_string(clock.Today()) + "\r\n; " +
                              std::string(2000, '-') + "\r\n";
    Escreve(arquivo, antes);
    (void)platform::RemoveFile(log, platform::DefaultFileSystem());
    // The file-size limit is set in a child process, so it never constrains the test process
    // itself.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Writes can grow any file by at most 40 bytes past the prepared version file's size.
      const struct rlimit limite{antes.size() + 40, antes.size() + 40};
      ::signal(SIGXFSZ, SIG_IGN);
      // Exit code 2 marks a limit that could not be set, and the parent's status check rejects it.
      if (::setrlimit(RLIMIT_FSIZE, &limite) != 0) ::_exit(2);
      caso.grava();
      ::_exit(0);
    }
    int estado = 0;
    ASSERT_EQ(::waitpid(pid, &estado, 0), pid);
    // The record write must fail without ending the run, so the child reaches _exit(0).
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    EXPECT_EQ(Le(arquivo), antes);
    for (const auto& [secao, chave] : caso.chaves) {
      // No key of the record may be left behind, not even the first one.
      EXPECT_EQ(IniRead(arquivo, secao, chave, "ausente"), "ausente") << chave;
    }
    ASSERT_TRUE(platform::PathExists(log));
    EXPECT_NE(Le(log).find("Não foi possível gravar o controle de versão em " + arquivo +
                           ". Erro 112 - "),
              std::string::npos)
        << Le(log);
  }
}

TEST_F(ControleVersaoTest, BlankSystemCodeIsAFatalStop) {
  // Blanks only count as no system code.
  glo.Sistema = "   ";
  const runtime::Fim fim = controle.RegistraVersao();
  EXPECT_TRUE(fim);
  // Exit code 1, logged but never shown in a message box, and with no version file.
  EXPECT_EQ(fim.codigo(), 1);
  EXPECT_TRUE(ui.messages().empty());
  // The fatal message goes to a log-sistema_* file under tmp.
  std::vector<std::string> logs = Nomes(pasta / "tmp", "log-sistema_*");
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_NE(Le(JoinPath(pasta / "tmp", logs[0])).find("E necesário popular a Glo:Sistema!"),
            std::string::npos);
  EXPECT_FALSE(platform::PathExists(arquivo));
}

}  // namespace
}  // namespace installation
