// The component launcher against a fixture program that records how it was
// started: which executable a system code gives, the parameters it adds, the
// folder it starts in and the reports of missing components and failures.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "platform/process.h"
#include "runtime/lancador.h"
#include "support/partidas_fixture.h"
#include "support/utilitario_fixture.h"
#include "text/case.h"

namespace runtime {
namespace {

using namespace test_support;

using test_support::Partida;
using test_support::Partidas;

// Installs four components as the recording fixture program and registers quorvist.exe with an
// empty path; the current directory is saved so the destructor can restore it even after a failed
// test.
class LancadorTest : public test_support::UtilitarioTest {
 protected:
  LancadorTest() {
    DaTempoAosProcessos();
    // A configuration folder with a blank in its name, so it must be quoted to reach the program
    // whole.
    glo.PastaConfiguracao = pasta / "base de dados";  // a blank to quote
    EXPECT_TRUE(platform::MakeDirectory(glo.PastaConfiguracao).ok());
    for (const char* nome : {"skyfetch.exe", "postlook.exe", "7z.exe", "tpsfix.exe"}) {
      glo.Componentes[nome] = Partidas::Instala(glo.PastaOriginal, nome);
    }
    glo.Componentes["quorvist.exe"] = "";
    pasta_antes_ = platform::CurrentDirectory();
  }
  ~LancadorTest() override { (void)platform::SetCurrentDirectory(pasta_antes_); }

  // The expected start of an error report: the executable lowercased, then the text after an
  // opening quote, left unclosed so callers can compare just a prefix or append the rest.
  std::string Relato(const std::string& executavel, const std::string& resto) const {
    return "Ocorreu o seguinte erro ao enviar a requisição para o " +
           text::Minusculas(executavel) + ": \"" + resto;
  }

  // Each started fixture program adds a record here of its arguments and starting folder.
  Partidas partidas_{pasta / "partidas.txt"};
  std::string pasta_antes_;
  // Declared last so glo and util from the base are ready when it is built.
  Lancador lancador{glo, util};
};

// The system code is trimmed and matched without case; parameters are split as on Windows,
// dropping quotes; pc= and po= are added for skyfetch and mvprod but not postlook, and service
// mode puts svc=1 first.
TEST_F(LancadorTest, SystemCodeGivesTheComponentAndItsParameters) {
  Partidas::Instala(glo.PastaOriginal, "mvprod.exe");
  const std::string pc = "pc=" + glo.PastaConfiguracao;
  const std::string po = "po=" + glo.PastaOriginal;
  struct Caso {
    const char* sistema;
    const char* parametros;
    bool servico;
    std::vector<std::string> esperados;
  };
  const Caso casos[] = {
      {"  Skyfetch", "manual=1", false, {"manual=1", pc, po}},
      {"\n SKYFETCH ", " \nmanual=1 local=\"a b\"", false, {"manual=1", "local=a b", pc, po}},
      {"postlook", "x=1", false, {"x=1"}},
      {"mvprod", "", false, {pc, po}},
      {"skyfetch", "manual=1", true, {"svc=1", "manual=1", pc, po}},
      {"postlook", "", true, {"svc=1"}},
  };
  std::size_t n = 0;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.sistema);
    glo.ModoServico = caso.servico;
    EXPECT_EQ(lancador.Executa(caso.sistema, caso.parametros, /*espera=*/true), 0);
    // Records pile up across cases, so the n-th case reads n of them and its own is the last.
    const std::vector<Partida> partidas = partidas_.Le(++n);
    ASSERT_EQ(partidas.size(), n);
    EXPECT_EQ(partidas.back().argumentos, caso.esperados);
    // Started from its own folder; ours is as it was.
    EXPECT_EQ(partidas.back().pasta, glo.PastaOriginal);
    EXPECT_EQ(platform::CurrentDirectory(), pasta_antes_);
  }
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_EQ(util.UltimoErro(), "");
}

// While a started program is waited for, windows keep running: they find
// the process's current directory as it was, never the program's folder.
TEST_F(LancadorTest, WaitingForAProgramLeavesOurCurrentDirectoryAlone) {
  std::vector<std::string> pastas_na_espera;
  // on_yield runs while the launcher waits, standing in for windows that keep working meanwhile.
  ui.set_on_yield([&] {
    pastas_na_espera.push_back(platform::CurrentDirectory());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_EQ(lancador.Executa("postlook", "x=1", /*espera=*/true), 0);
  const std::vector<Partida> partidas = partidas_.Le(1);
  ASSERT_EQ(partidas.size(), 1u);
  EXPECT_EQ(partidas[0].pasta, glo.PastaOriginal);
  ASSERT_FALSE(pastas_na_espera.empty());
  for (const std::string& pasta_vista : pastas_na_espera) EXPECT_EQ(pasta_vista, pasta_antes_);
  EXPECT_EQ(platform::CurrentDirectory(), pasta_antes_);
}

TEST_F(LancadorTest, FolderEndingInABackslashArrivesWholeWithTheNextParameterApart) {
  // Quoted as is, "...\" would escape the closing quote and swallow po=.
  glo.PastaConfiguracao = pasta / "dados\\";
  EXPECT_EQ(lancador.Executa("skyfetch", "manual=1", true), 0);
  const std::vector<Partida> partidas = partidas_.Le(1);
  ASSERT_EQ(partidas.size(), 1u);
  EXPECT_EQ(partidas[0].argumentos,
            (std::vector<std::string>{"manual=1", "pc=" + glo.PastaConfiguracao,
                                      "po=" + glo.PastaOriginal}));
}

// Not waited for, the call returns 0 at once; the record is still read to prove the program
// started.
TEST_F(LancadorTest, ProgramNotWaitedForIsStartedAndTheCallerGoesOn) {
  EXPECT_EQ(lancador.Executa("tpsfix", "a", /*espera=*/false), 0);
  const std::vector<Partida> partidas = partidas_.Le(1);
  ASSERT_EQ(partidas.size(), 1u);
  EXPECT_EQ(partidas[0].argumentos.front(), "a");
  EXPECT_EQ(platform::CurrentDirectory(), pasta_antes_);
}

// A component with no path, or whose program is absent, returns kNaoLocalizado and starts nothing;
// the report names the executable only when a path is known, and the box offers "OK" and "Não
// avise" with the first as default.
TEST_F(LancadorTest, MissingComponentIsReportedWithNumber99) {
  struct Caso {
    const char* sistema;
    std::string executavel;  // as the report names it
    const char* parametros;
  };
  const Caso casos[] = {
      {"mvprod", platform::JoinPath(glo.PastaOriginal, "mvprod.exe"), ""},
      {"quorvist", "", ""},  // not installed
      {"veltrix", "", ""},   // only the main programs know where it is
      {"merimon", "", "/silent"},  // "/silent" does not hide a missing component
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.sistema);
    const std::size_t mostradas = ui.messages().size();
    EXPECT_EQ(lancador.Executa(caso.sistema, caso.parametros), Lancador::kNaoLocalizado);
    const std::string relato =
        Relato(caso.executavel, std::string("99-Componente ") + caso.sistema +
                                    ".exe não localizado. Por favor, reinstale o sistema.");
    EXPECT_EQ(util.UltimoErro(), relato);
    ASSERT_EQ(ui.messages().size(), mostradas + 1);
    const ui::MessageBox& caixa = ui.messages().back();
    EXPECT_EQ(caixa.text,
              relato + "\"||Clique em \"Não avise\" para não receber mais esse aviso.");
    EXPECT_EQ(caixa.caption, "Atenção");
    EXPECT_EQ(caixa.icon, ui::Icon::kExclamation);
    EXPECT_EQ(caixa.custom_buttons, "OK|Não avise");
    EXPECT_EQ(caixa.default_button, 1);
  }
  EXPECT_TRUE(partidas_.Le(0).empty());
}

// DefineSaida(3) makes the fixture program exit with 3, which Executa returns; "/SILENT" is
// matched without case.
TEST_F(LancadorTest, FailureOfAWaitedProgramIsReportedUntilNaoAvise) {
  Partidas::DefineSaida(3);
  const std::string executavel = glo.Componentes["skyfetch.exe"];

  // "/silent": neither shown nor recorded.
  util.DefineErro("anterior");
  EXPECT_EQ(lancador.Executa("skyfetch", "x=1 /SILENT", true), 3);
  EXPECT_EQ(util.UltimoErro(), "anterior");
  EXPECT_TRUE(ui.messages().empty());

  // Answering 2 turns warnings off: Avisa becomes false for every later failure.
  ui.QueueAnswer(2);  // "Não avise"
  EXPECT_EQ(lancador.Executa("skyfetch", "", true), 3);
  EXPECT_EQ(util.UltimoErro(), Relato(executavel, "3-"));
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_FALSE(lancador.Avisa());

  // Recorded, no longer shown.
  util.DefineErro("");
  EXPECT_EQ(lancador.Executa("skyfetch", "", true), 3);
  EXPECT_EQ(util.UltimoErro(), Relato(executavel, "3-"));
  EXPECT_EQ(ui.messages().size(), 1u);
}

// A program file without the execute bit cannot start: Executa returns kAccessDenied and the
// report is the number and "-" followed by the system's error text.
TEST_F(LancadorTest, AStartThatFailsIsReportedWithItsErrorText) {
  // A program file that may not be run.
  const std::string tpsfix = platform::JoinPath(glo.PastaOriginal, "tpsfix-copia.exe");
  Escreve(tpsfix, "not a program");
  ASSERT_EQ(::chmod(tpsfix.c_str(), 0644), 0);
  glo.Componentes["tpsfix.exe"] = tpsfix;
  // Answering 1 keeps Avisa true.
  ui.QueueAnswer(1);  // "OK": keeps warning
  const int numero = lancador.Executa("tpsfix", "");
  EXPECT_EQ(numero, platform::kAccessDenied);
  const std::string erro = util.UltimoErro();
  EXPECT_EQ(erro.rfind(Relato(tpsfix, std::to_string(numero) + "-"), 0), 0u) << erro;
  EXPECT_GT(erro.size(), Relato(tpsfix, std::to_string(numero) + "-").size());  // the text follows
  EXPECT_EQ(ui.messages().size(), 1u);
  EXPECT_TRUE(lancador.Avisa());
  EXPECT_EQ(platform::CurrentDirectory(), pasta_antes_);
}

// 7z gets neither pc= nor po=; the parameters go through a command file, and this call names the
// component in uppercase.
TEST_F(LancadorTest, SevenZipRunsThroughACommandFileWithoutFolderParameters) {
  EXPECT_EQ(lancador.Executa("7Z", "x \"arquivo com espaço.zip\" -o\"/tmp/x y\" $HOME", true), 0);
  std::vector<Partida> partidas = partidas_.Le(1);
  ASSERT_EQ(partidas.size(), 1u);
  // Each parameter arrives as the Windows split gives it; sh expands nothing.
  EXPECT_EQ(partidas[0].argumentos,
            (std::vector<std::string>{"x", "arquivo com espaço.zip", "-o/tmp/x y", "$HOME"}));

  Partidas::DefineSaida(2);
  // A failing 7z returns kFalhaComando; the report carries 999 and the parameters one per line.
  EXPECT_EQ(lancador.Executa("7z", "t falhou.zip"), Lancador::kFalhaComando);
  EXPECT_EQ(util.UltimoErro(),
            Relato(glo.Componentes["7z.exe"], "999-t\nfalhou.zip\n"));
  EXPECT_EQ(platform::CurrentDirectory(), pasta_antes_);
}

// The leading blank is trimmed and the code lowercased in the message, which is both recorded and
// shown; nothing is started.
TEST_F(LancadorTest, UnknownSystemCodeIsSaidAndStartsNothing) {
  EXPECT_EQ(lancador.Executa(" Desconhecido", "x=1"), Lancador::kSistemaNaoEsperado);
  EXPECT_EQ(util.UltimoErro(), "Sistema desconhecido não esperado.");
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].text, "Sistema desconhecido não esperado.");
  EXPECT_TRUE(partidas_.Le(0).empty());
}

}  // namespace
}  // namespace runtime
