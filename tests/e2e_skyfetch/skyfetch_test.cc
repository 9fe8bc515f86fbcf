#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "e2e_skyfetch/skyfetch_fixture.h"
#include "updater/sistemas_instalados.h"
#include "protocol/verificacao.h"

namespace e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The status lines as the terminal printed them, with their status column.
std::vector<std::string> Linhas(const std::string& saida) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < saida.size()) {
    std::size_t fim = saida.find('\n', inicio);
    if (fim == std::string::npos) fim = saida.size();
    linhas.push_back(saida.substr(inicio, fim - inicio));
    inicio = fim + 1;
  }
  return linhas;
}

bool TerminaCom(const std::string& texto, const std::string& fim) {
  return texto.size() >= fim.size() && texto.compare(texto.size() - fim.size(), fim.size(), fim) == 0;
}

std::int32_t Hoje() {
  platform::SystemClock relogio;
  return relogio.Today();
}

// A page that proves itself for today, around what the test puts inside.
std::string PaginaProvada(const std::string& dentro, const std::string& answercheck = "") {
  const std::string answer = "resposta-e2e";
  return "<response><retcheck>" +
         protocol::ExpectedCheckAnswer(protocol::CheckCode(Hoje()), Hoje()) +
         "</retcheck><answer>" + answer + "</answer><answercheck>" +
         (answercheck.empty() ? protocol::AnswerCheck(answer) : answercheck) + "</answercheck>" +
         dentro + "</response>";
}

TEST_F(E2eSkyfetchTest, AllUpToDateEndsTheSessionWithoutInstallingAndRegistersTheDate) {
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 14);
  IniciaServico(Config());

  EXPECT_EQ(RodaSessao(), 0) << saida_;

  const std::vector<std::string> linhas = Linhas(saida_);
  ASSERT_GE(linhas.size(), 3u) << saida_;
  // Merivault and Quorvist side by side: the run is Merivault's.
  EXPECT_EQ(linhas.front(), "[Merivault - Autoupdate 1.7.11]");
  EXPECT_THAT(saida_, HasSubstr("Pasta do Sistema: " + sistema_));
  EXPECT_THAT(saida_, HasSubstr("Pasta dos Dados:  " + sistema_));
  for (const char* passo : {"Localizando sistemas instalados", "Consultando última versão",
                            "Verificanco sistemas que precisam"}) {
    bool ok = false;
    for (const std::string& l : linhas) ok = ok || (l.find(passo) == 0 && TerminaCom(l, " OK"));
    EXPECT_TRUE(ok) << passo << "\n" << saida_;
  }
  EXPECT_EQ(linhas[linhas.size() - 2], "");
  EXPECT_EQ(linhas.back(), "*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***");
  EXPECT_THAT(saida_, Not(HasSubstr("Atualização abortada.")));
  // Quorvist notes the date of the last update; only Merivault and the
  // monitor were asked their versions, and nothing else was started.
  EXPECT_EQ(Partidas(), "merivault.exe versao=1\n"
                        "quorvist.exe po=" + sistema_ + " registra_autoupdate=1\n")
      << Partidas();
  EXPECT_THAT(Log(), HasSubstr("Autoupdate 1.7.11, ESCRITORIO1/"));
  EXPECT_THAT(Log(), HasSubstr(", display=1, manual=0"));
  // The general process is gone, and so are its signals.
  EXPECT_FALSE(platform::PathExists(JoinPath(sistema_, "mon/inativo.mon")));
}

// Quorvist present but not startable: the update date is not recorded, and
// the window says so instead of " OK".
TEST_F(E2eSkyfetchTest, ARegistrationThatDoesNotStartIsShownAsFailed) {
  InstalacaoPadrao();
  ASSERT_EQ(::chmod(JoinPath(sistema_, "quorvist.exe").c_str(), 0644), 0);
  Publica("merivault", 2, 5, 14);
  IniciaServico(Config());

  EXPECT_EQ(RodaSessao(), 0) << saida_;

  const std::string linha = "Registrando data da última atualização...";
  bool falhou = false;
  for (const std::string& l : Linhas(saida_)) {
    if (l.find(linha) != 0) continue;
    EXPECT_FALSE(TerminaCom(l, " OK")) << l;
    // The status column holds ten characters.
    falhou = falhou || TerminaCom(l, " *** Falhou");
  }
  EXPECT_TRUE(falhou) << saida_;
  EXPECT_THAT(Partidas(), Not(HasSubstr("registra_autoupdate")));
  EXPECT_THAT(Log(), HasSubstr(linha + " "));
}

TEST_F(E2eSkyfetchTest, StartedFromTheSystemFolderItWorksFromACopyInTheUpdateFolder) {
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 14);
  IniciaServico(Config());
  const std::string original = Skyfetch(sistema_);

  EXPECT_EQ(Roda(original, {"display=0", "manual=1", "po=" + sistema_}), 0) << saida_;

  // The copy runs on its own: it registers the update when it is done.
  const std::string copia = JoinPath(sistema_, "tmp/update/skyfetch.exe");
  for (int i = 0; i < 600 && Partidas().find("registra_autoupdate=1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_TRUE(platform::PathExists(copia));
  EXPECT_THAT(Partidas(), HasSubstr("quorvist.exe po=" + sistema_ + " registra_autoupdate=1"));
  // Two starts logged: the original and its hidden, manual copy.
  const std::string log = Log();
  const std::size_t primeira = log.find("display=0, manual=1");
  ASSERT_NE(primeira, std::string::npos) << log;
  EXPECT_NE(log.find("display=0, manual=1", primeira + 1), std::string::npos) << log;
  // A hidden run prints nothing.
  EXPECT_EQ(saida_, "");
}

TEST_F(E2eSkyfetchTest, AQuoteInTheSystemFolderReachesTheCopyUnchanged) {
  // The copy gets the folder as one argument, quotes and blanks and all.
  sistema_ = tmp_ / "Sistema \"Matriz\" 2";
  CriaPastas(sistema_);
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 14);
  IniciaServico(Config());
  const std::string original = Skyfetch(sistema_);

  EXPECT_EQ(Roda(original, {"display=0", "manual=1", "po=" + sistema_}), 0) << saida_;
  for (int i = 0; i < 600 && Partidas().find("registra_autoupdate=1") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_THAT(Partidas(), HasSubstr("quorvist.exe po=" + sistema_ + " registra_autoupdate=1"));
  // Nothing made under a cut name beside it (the fixture's own folder aside).
  std::vector<platform::DirEntry> entradas;
  ASSERT_TRUE(platform::ListDirectory(tmp_.path(), "Sistema*", platform::ListWhat::kFilesAndFolders,
                                      &entradas).ok());
  std::vector<std::string> nomes;
  for (const platform::DirEntry& e : entradas) nomes.push_back(e.name);
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"Sistema", "Sistema \"Matriz\" 2"}));
}

TEST_F(E2eSkyfetchTest, VersaoWritesTheOwnVersionFileBeforeAnyLogLine) {
  EXPECT_EQ(RodaSessao({"versao=1"}), 0) << saida_;
  EXPECT_EQ(LeArquivo(JoinPath(sistema_, "versao.xml")), updater::TextoVersaoXml(1, 7, 11));
  EXPECT_EQ(Log(), "");
}

TEST_F(E2eSkyfetchTest, AskedForHelpItPrintsTheUsageAndMakesNothing) {
  const std::string pasta = tmp_ / "so-o-programa";
  const std::string programa = Skyfetch(pasta);
  for (const char* pedido : {"--help", "-h"}) {
    EXPECT_EQ(Roda(programa, {pedido}), 0) << pedido;
    EXPECT_THAT(saida_, HasSubstr("Uso: skyfetch")) << pedido;
    EXPECT_THAT(saida_, HasSubstr("SKYFETCH_SERVICO")) << pedido;
    EXPECT_THAT(saida_, HasSubstr("Códigos de saída")) << pedido;
    EXPECT_THAT(saida_, Not(HasSubstr("Erro"))) << pedido;
  }
  // Neither beside the program nor in the folder it was run from.
  std::vector<platform::DirEntry> entradas;
  ASSERT_TRUE(platform::ListDirectory(pasta, "*", platform::ListWhat::kFilesAndFolders, &entradas).ok());
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas[0].name, "skyfetch.exe");
  for (const char* feito : {"dados", "Dados", "tmp"}) {
    EXPECT_FALSE(platform::PathExists(tmp_ / feito)) << feito;
  }
}

TEST_F(E2eSkyfetchTest, AConfigurationFolderTooLongOrThatCannotBeMadeIsSaid) {
  InstalacaoPadrao();
  const struct {
    int niveis;       // of 200 characters each
    bool criavel;     // within what a path may have on this system
  } casos[] = {{19, true}, {21, false}};
  for (const auto& caso : casos) {
    std::string longa = tmp_.path();
    for (int i = 0; i < caso.niveis; ++i) longa += "/" + std::string(200, 'p');
    EXPECT_EQ(RodaSessao({"pc=" + longa}), 0) << saida_;
    EXPECT_THAT(saida_, HasSubstr("*** Caminho longo demais: Pasta dos Dados:  " +
                                  std::to_string(longa.size()) + " caracteres (até 2000)"));
    EXPECT_EQ(saida_.find("*** Pastas de trabalho do Skyfetch não criadas: ") == std::string::npos,
              caso.criavel)
        << saida_;
    EXPECT_THAT(saida_, HasSubstr("*** Atualização não iniciada: "));
  }
}

TEST_F(E2eSkyfetchTest, NoSystemFoundEndsWithOneAndALogLineWhenHidden) {
  IniciaServico(Config());
  EXPECT_EQ(RodaSessao({"display=0"}), 1) << saida_;
  EXPECT_THAT(Log(), HasSubstr("*** Nenhum sistema foi encontrado em " + sistema_));
}

TEST_F(E2eSkyfetchTest, TheServiceAnswersRefusedEndTheSessionWithTheirReason) {
  struct Caso {
    const char* nome;
    std::string pagina;
    std::string motivo;
  };
  const std::string sistemas =
      "<sistema><label>merivault</label><versao>2</versao><release>5</release>"
      "<compilacao>15</compilacao></sistema>";
  const Caso casos[] = {
      {"wrong answercheck", PaginaProvada(sistemas, protocol::AnswerCheck("outra")),
       "A resposta recebida do servidor está incorreta (resposta_incorreta)."},
      {"wrong retcheck",
       "<response><retcheck>" +
           protocol::ExpectedCheckAnswer(protocol::CheckCode(Hoje() - 5), Hoje() - 5) +
           "</retcheck><answer>a</answer><answercheck>" + protocol::AnswerCheck("a") +
           "</answercheck>" + sistemas + "</response>",
       "A resposta recebida do servidor está corrompida (resposta_corrompida)."},
      {"empty page", "", "Não foi possível conectar ao servidor de atualização."},
      {"no response, no header", "<html>proxy</html>",
       "Não foi possível conectar ao servidor de atualização."},
      // Only the page's beginning is read: its end never comes.
      {"5 MB answer", PaginaProvada(sistemas + std::string(5 << 20, 'x')),
       "Não foi possível conectar ao servidor de atualização."},
  };
  InstalacaoPadrao();
  for (const Caso& caso : casos) {
    CannedService servico(caso.pagina);
    endereco_ = "http://127.0.0.1:" + std::to_string(servico.port());
    EXPECT_EQ(RodaSessao(), 0) << caso.nome << "\n" << saida_;
    const std::vector<std::string> linhas = Linhas(saida_);
    // The query's line fails, an empty line, the abort, and the reason under the list.
    bool consulta_falhou = false;
    for (const std::string& l : linhas) {
      consulta_falhou = consulta_falhou || (l.find("Consultando última versão") == 0 &&
                                            TerminaCom(l, "*** Falhou"));
    }
    EXPECT_TRUE(consulta_falhou) << caso.nome << "\n" << saida_;
    EXPECT_THAT(saida_, HasSubstr("\n\nAtualização abortada.\n" + caso.motivo)) << caso.nome;
  }
}

TEST_F(E2eSkyfetchTest, AVersionBeyondAByteIsNoUpdate) {
  InstalacaoPadrao();
  // 2.262.15 cut to bytes would read 2.6.15, a newer release than 2.5.14.
  CannedService servico(PaginaProvada(
      "<sistema><label>merivault</label><versao>2</versao><release>262</release>"
      "<compilacao>15</compilacao></sistema>"));
  endereco_ = "http://127.0.0.1:" + std::to_string(servico.port());
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***"));
}

TEST_F(E2eSkyfetchTest, AServiceMessageWithEhCountsAsAnAnswerOnlyWhenProven) {
  InstalacaoPadrao();
  const std::string dentro =
      "<errormessage>Seu sistema eh antigo</errormessage><sistema><label>merivault"
      "</label><versao>2</versao><release>5</release><compilacao>14</compilacao></sistema>";
  {
    CannedService servico(PaginaProvada(dentro));
    endereco_ = "http://127.0.0.1:" + std::to_string(servico.port());
    EXPECT_EQ(RodaSessao(), 0) << saida_;
    EXPECT_THAT(saida_, HasSubstr("*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***"));
  }
  // The same message without the checks: anyone could have written it, and
  // what such an answer lists is not used.
  CannedService servico("<response>" + dentro + "</response>");
  endereco_ = "http://127.0.0.1:" + std::to_string(servico.port());
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("Seu sistema é antigo"));
  EXPECT_THAT(saida_, HasSubstr("Atualização abortada."));
  EXPECT_THAT(Log(), HasSubstr("Resposta com mensagem do servidor recusada"));
}

TEST_F(E2eSkyfetchTest, AnIndirectAnswerIsFetchedAndRead) {
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 14);
  update_service::ServiceConfig config = Config();
  config.indirect = true;
  IniciaServico(config);
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***"));
  EXPECT_THAT(LeArquivo(tmp_ / "service.log"), HasSubstr("/webapi/response/"));
}

TEST_F(E2eSkyfetchTest, NoServerInItsWindowAbortsTheUpdate) {
  InstalacaoPadrao();
  Publica("merivault", 2, 5, 15);
  update_service::ServiceConfig config = Config();
  // A window that closed a second after midnight and opens a second later.
  config.mirrors = {{"http://127.0.0.1:9", "00:00:00", "00:00:01"}};
  IniciaServico(config);
  EXPECT_EQ(RodaSessao(), 0) << saida_;
  EXPECT_THAT(saida_, HasSubstr("               merivault para 2.5.15"));
  EXPECT_THAT(saida_, HasSubstr("Nenhum servidor de download disponível agora"));
  EXPECT_THAT(saida_, HasSubstr("\n\nAtualização abortada."));
  EXPECT_THAT(Partidas(), Not(HasSubstr("registra_autoupdate")));
}

TEST_F(E2eSkyfetchTest, ASystemFolderOffAFixedDriveEndsWithOne) {
  // A tmpfs mount counts as a RAM drive; /dev/shm is one where it exists.
  const std::string ram = "/dev/shm";
  struct stat st {};
  if (::stat(ram.c_str(), &st) != 0) GTEST_SKIP() << "no tmpfs at /dev/shm on this machine";
  std::optional<platform::testing::TempFolder> pasta_ram;
  {
    VariavelAmbiente tmpdir{"TMPDIR", ram.c_str()};
    pasta_ram.emplace();
  }
  ASSERT_FALSE(pasta_ram->path().empty());
  sistema_ = *pasta_ram / "Sistema";
  CriaPastas(sistema_);
  InstalacaoPadrao();
  EXPECT_EQ(RodaSessao(), 1) << saida_;
  EXPECT_THAT(Log(), HasSubstr("*** Tipo da unidade de disco da pasta original " + sistema_ +
                               " não é \"fixo\""));
}

TEST_F(E2eSkyfetchTest, LocalModeAsksNoServiceAndStartsTheCallerAgain) {
  InstalacaoPadrao();
  // The staged release is the installed one: nothing to install.
  const std::string local = JoinPath(sistema_, "tmp/update/merivault/2/5/14");
  CriaPastas(local);
  CriaArquivo(JoinPath(local, "imerivault.xml"),
              "<autoupdate><appversion>2.5.14</appversion></autoupdate>");
  CriaPastas(JoinPath(sistema_, "dados"));
  CriaArquivo(JoinPath(sistema_, "dados/ConfigVer.tps"),
              "[ESCRITORIO1]\r\nRun=" + JoinPath(sistema_, "merivault.exe") +
                  "\r\nParm=pc=\"" + sistema_ + "\" depois=1\r\n");
  // Nobody answers at this address: a query would fail the session.
  IniciaServico(Config());
  endereco_ = "http://127.0.0.1:9";

  EXPECT_EQ(RodaSessao({"manual=1", "local=" + local, "sul=merivault"}), 0) << saida_;

  EXPECT_THAT(saida_, HasSubstr("Consultando a versão dos sistemas já baixados"));
  EXPECT_THAT(saida_, HasSubstr("*** NENHUM SISTEMA PRECISA SER ATUALIZADO ***"));
  // The caller comes back with its own parameters; it runs on its own, so
  // its note may come a moment after this run ended.
  const std::string esperada = "merivault.exe pc=" + sistema_ + " depois=1";
  for (int i = 0; i < 100 && Partidas().find(esperada) == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_THAT(Partidas(), HasSubstr(esperada));
}

}  // namespace
}  // namespace e2e
