// The built tabwarden program maintaining the tables of an installation
// unattended (automatico=1, no display), as an office schedules it at night:
// the folders in their order, keys rebuilt, foreign files untouched, a
// damaged table repaired by the built table tool with its damaged copy
// kept, a table under the earlier owner password converted by a stand-in
// Quorvist, tables of another layout, and the database held by another
// program. Tables come from a demonstration base made once by `tpsfix gera`.
#include <sys/stat.h>

#include <gmock/gmock.h>
#include <signal.h>

#include <memory>
#include <random>

#include "dictionary/declaracoes.h"
#include "platform/ini_file.h"
#include "platform/path.h"
#include "tables/owner_password.h"
#include "tables/table_fixture.h"
#include "tabwarden_fixture.h"

namespace e2e {
namespace {

using tables::testing::DanificaPagina;
using ::testing::HasSubstr;

class E2eManutencaoTest : public E2eTabwardenTest {
 protected:
  // The demonstration base: two years of month folders.
  static void SetUpTestSuite() {
    base_ = new platform::testing::TempFolder();
    platform::StartOptions opcoes;
    int codigo = -1;
    ASSERT_TRUE(platform::RunProcess(TPSFIX_PROGRAMA,
                                     platform::JoinCommandLine({"gera", base_->path(), "--anos",
                                                                "2", "--registros", "40"}),
                                     opcoes, &codigo)
                    .ok());
    ASSERT_EQ(codigo, 0);
  }
  static void TearDownTestSuite() {
    delete base_;
    base_ = nullptr;
  }

  E2eManutencaoTest() {
    EXPECT_TRUE(platform::CopyFile(TPSFIX_PROGRAMA, JoinPath(sistema_, "tpsfix.exe"), true, platform::DefaultFileSystem()).ok());
    // Quorvist: records how it was started; converts the table it is given
    // from the earlier owner password with the table tool.
    const std::string quorvist = JoinPath(sistema_, "quorvist.exe");
    CriaArquivo(quorvist,
                "#!/bin/sh\n"
                "echo \"$@\" >> \"" + JoinPath(sistema_, "quorvist.txt") + "\"\n"
                "for a in \"$@\"; do case \"$a\" in tabela=*) t=\"${a#tabela=}\";; esac; done\n"
                "exec \"" + JoinPath(sistema_, "tpsfix.exe") + "\" rechave \"$t\" >/dev/null\n");
    EXPECT_EQ(chmod(quorvist.c_str(), 0755), 0);
    // The installation as its first start leaves it.
    EXPECT_EQ(Roda(sistema_, {}), 0);
  }

  // A table of the demonstration base copied into the installation.
  std::string Copia(const std::string& relativo) {
    const std::string origem = JoinPath(JoinPath(base_->path(), "Dados"), relativo);
    const std::string destino = JoinPath(Dados(), relativo);
    CriaPastas(platform::ParentFolder(destino));
    EXPECT_TRUE(platform::CopyFile(origem, destino, true, platform::DefaultFileSystem()).ok()) << origem;
    return destino;
  }

  // Runs the maintenance unattended; its exit code, and its output in *saida.
  int Automatico(std::string* saida) {
    const std::string arquivo = tmp_ / "saida.txt";
    const int codigo = Termina(Inicia(sistema_, "ESTACAO1", {"automatico=1"}, arquivo));
    *saida = LeArquivo(arquivo);
    return codigo;
  }

  // The tables of today's reindex log, in the order treated.
  std::vector<std::string> TabelasDoLog() {
    std::vector<std::string> tabelas;
    const std::string log = LeArquivo(
        JoinPath(sistema_, "tmp/log-reindexar_" + platform::FormatDateIso(Hoje()) + ".log"));
    std::size_t posicao = 0;
    while ((posicao = log.find("--- ", posicao)) != std::string::npos) {
      posicao += 4;
      tabelas.push_back(log.substr(posicao, log.find_first_of("\r\n", posicao) - posicao));
    }
    return tabelas;
  }

  std::string LogReindexar() {
    return LeArquivo(
        JoinPath(sistema_, "tmp/log-reindexar_" + platform::FormatDateIso(Hoje()) + ".log"));
  }

  std::string AutoReindex() {
    return platform::IniRead(JoinPath(Dados(), "Process.tps"), "Data", "auto_reindex");
  }

  static std::int64_t Registros(const tables::TableDecl& decl, const std::string& caminho) {
    tables::Table tabela;
    tabela.Point(decl, caminho);
    EXPECT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly)) << tabela.error().text;
    std::int64_t n = 0;
    tables::Record registro(decl);
    if (tabela.SetOrder()) {
      while (tabela.Next(&registro)) ++n;
    }
    return n;
  }

  static bool ChavesConstruidas(const tables::TableDecl& decl, const std::string& caminho) {
    tables::Table tabela;
    tabela.Point(decl, caminho);
    std::vector<std::string> faltam;
    return tabela.Open(tables::OpenMode::kSharedReadOnly) && tabela.MissingKeys(&faltam) &&
           faltam.empty();
  }

  static platform::testing::TempFolder* base_;
};

platform::testing::TempFolder* E2eManutencaoTest::base_ = nullptr;

std::string Aleatorio(std::size_t bytes) {
  std::mt19937 gerador(11);
  std::string texto(bytes, '\0');
  for (char& c : texto) c = static_cast<char>(gerador());
  return texto;
}

TEST_F(E2eManutencaoTest, AnAutomaticRunTreatsEveryFolderInOrderAndLeavesForeignFilesAlone) {
  const std::vector<std::string> copiadas = {"2026/ConsulteC.tps", "2026/11/NFe.tps",
                                             "2026/03/CTe.tps",    "2025/ConsulteC.tps",
                                             "2025/12/NFe.tps",    "2025/01/NFe.tps"};
  for (const std::string& tabela : copiadas) Copia(tabela);
  // Keys left unbuilt, as a fast load leaves them: the run builds them.
  const std::string sem_chaves = JoinPath(Dados(), "2025/01/NFe.tps");
  const std::string csv = tmp_ / "nfe.csv";
  ASSERT_EQ(Tpsfix({"exporta", sem_chaves, "--saida", csv}), 0);
  ASSERT_TRUE(platform::RemoveFile(sem_chaves, platform::DefaultFileSystem()).ok());
  ASSERT_EQ(Tpsfix({"cria", sem_chaves}), 0);
  ASSERT_EQ(Tpsfix({"importa", sem_chaves, csv, "--sem-chaves"}), 0);
  ASSERT_FALSE(ChavesConstruidas(dictionary::DeclaracaoNFe(), sem_chaves));
  // Files the catalogue does not know.
  const std::string chave_inf = JoinPath(Dados(), "ChaveInf.tps");
  const std::string emitent = JoinPath(Dados(), "2026/Emitent.tps");
  CriaArquivo(chave_inf, Aleatorio(5000));
  CriaArquivo(emitent, Aleatorio(3000));
  const std::string processos = JoinPath(Dados(), "Process.tps");
  const std::string processos_antes = LeArquivo(processos);

  std::string saida;
  EXPECT_EQ(Automatico(&saida), 0) << saida;

  // The data folder first, then each year newest first with its months
  // from December down.
  const std::vector<std::string> ordem = {"", "2026", "2026/11", "2026/03", "2025", "2025/12",
                                          "2025/01"};
  std::vector<std::string> pastas;
  for (const std::string& tabela : TabelasDoLog()) {
    std::string pasta = platform::ParentFolder(tabela);
    pasta = pasta == Dados() ? "" : pasta.substr(Dados().size() + 1);
    if (pastas.empty() || pastas.back() != pasta) pastas.push_back(pasta);
    const std::string linha = "OK    " + tabela + " (";
    EXPECT_NE(saida.find(linha), std::string::npos) << linha << "\n" << saida;
  }
  EXPECT_EQ(pastas, ordem);
  EXPECT_NE(saida.find(" com sucesso, 0 com falha."), std::string::npos) << saida;

  EXPECT_TRUE(ChavesConstruidas(dictionary::DeclaracaoNFe(), sem_chaves));
  EXPECT_EQ(LeArquivo(chave_inf), Aleatorio(5000));
  EXPECT_EQ(LeArquivo(emitent), Aleatorio(3000));
  // The process dates file changed only by the day of this run.
  EXPECT_EQ(AutoReindex(), std::to_string(Hoje()));
  std::string depois = LeArquivo(processos);
  const std::size_t linha = depois.find("auto_reindex=");
  ASSERT_NE(linha, std::string::npos);
  depois.erase(linha, depois.find('\n', linha) + 1 - linha);
  if (processos_antes.find("[Data]") == std::string::npos) {
    const std::size_t secao = depois.find("[Data]");
    if (secao != std::string::npos) depois.erase(secao, depois.find('\n', secao) + 1 - secao);
  }
  EXPECT_EQ(depois, processos_antes);
  // The monitor's signal of the run is gone.
  EXPECT_FALSE(PathExists(JoinPath(sistema_, "mon/inativo.mon")));
}

TEST_F(E2eManutencaoTest, ADamagedTableIsRepairedAndEveryRepairKeepsTheDamagedCopy) {
  const std::string nfe = Copia("2026/11/NFe.tps");
  platform::FileInfo info;
  ASSERT_TRUE(platform::GetFileInfo(nfe, &info).ok());
  const std::size_t paginas = info.size / tables::kPageSize;
  ASSERT_GT(paginas, 4u);
  const std::int64_t antes = Registros(dictionary::DeclaracaoNFe(), nfe);

  for (const char* salva : {".001", ".002"}) {
    SCOPED_TRACE(salva);
    // A page that holds records: the table tool reads fewer from the table
    // with that page damaged.
    const std::string original = LeArquivo(nfe);
    const std::string exemplo = tmp_ / "exemplo.tps";
    const std::string lida = tmp_ / "lida.tps";
    std::int64_t legiveis = antes;
    for (std::size_t pagina = 1; pagina < paginas && legiveis == antes; ++pagina) {
      CriaArquivo(nfe, original);
      DanificaPagina(nfe, pagina);
      (void)platform::RemoveFile(exemplo, platform::DefaultFileSystem());
      (void)platform::RemoveFile(lida, platform::DefaultFileSystem());
      ASSERT_EQ(Tpsfix({"cria", exemplo, "--declaracao", "NFE"}), 0);
      if (Tpsfix({nfe, lida, "/K", "/A", "/E:" + exemplo}) == 0) {
        legiveis = Registros(dictionary::DeclaracaoNFe(), lida);
      }
    }
    ASSERT_LT(legiveis, antes);
    const std::string danificada = LeArquivo(nfe);

    std::string saida;
    EXPECT_EQ(Automatico(&saida), 0) << saida;
    EXPECT_NE(saida.find("OK    " + nfe + " ("), std::string::npos) << saida;
    // The line and the log say where the damaged table was kept.
    const std::string guardada = "reparada; a tabela danificada foi guardada como " + nfe + salva;
    EXPECT_NE(saida.find(guardada), std::string::npos) << saida;
    EXPECT_NE(LogReindexar().find(guardada), std::string::npos);
    EXPECT_EQ(LeArquivo(nfe + salva), danificada);
    EXPECT_EQ(Registros(dictionary::DeclaracaoNFe(), nfe), legiveis);
    EXPECT_TRUE(ChavesConstruidas(dictionary::DeclaracaoNFe(), nfe));
    EXPECT_FALSE(PathExists(nfe + ".tpe"));
    EXPECT_FALSE(PathExists(nfe + ".tpr"));
    EXPECT_EQ(AutoReindex(), std::to_string(Hoje()));
  }
}

TEST_F(E2eManutencaoTest, EarlierPasswordIsConvertedAndAnotherLayoutDeletedOnlyForTheIssuer) {
  const std::string nfe = JoinPath(Dados(), "2026/11/NFe.tps");
  CriaPastas(platform::ParentFolder(nfe));
  {
    tables::Table tabela;
    tabela.Point(dictionary::DeclaracaoNFe(), nfe);
    tabela.SetPassword(tables::EarlierOwnerPassword());
    ASSERT_TRUE(tabela.Create());
  }
  const std::string emitente = JoinPath(Dados(), "Emitente.tps");
  const std::string configp = JoinPath(Dados(), "ConfigP.tps");
  (void)platform::RemoveFile(configp, platform::DefaultFileSystem());
  ASSERT_EQ(Tpsfix({"cria", emitente, "--declaracao", "NFE"}), 0);
  ASSERT_EQ(Tpsfix({"cria", configp, "--declaracao", "NFE"}), 0);
  const std::string configp_antes = LeArquivo(configp);

  // A failed table ends the run with 3, after the summary.
  std::string saida;
  EXPECT_EQ(Automatico(&saida), 3) << saida;
  EXPECT_NE(saida.find(" com sucesso, 1 com falha.\n"), std::string::npos) << saida;

  // Quorvist was asked to convert the table, and it opens now.
  const std::string quorvist = LeArquivo(JoinPath(sistema_, "quorvist.txt"));
  EXPECT_NE(quorvist.find("ConverteOwners=" + std::to_string(Hoje()) + " tabela=" + nfe),
            std::string::npos)
      << quorvist;
  EXPECT_NE(saida.find("OK    " + nfe + " ("), std::string::npos) << saida;
  EXPECT_TRUE(ChavesConstruidas(dictionary::DeclaracaoNFe(), nfe));
  // The issuer table of another layout is deleted and counts as done.
  EXPECT_FALSE(PathExists(emitente));
  EXPECT_NE(saida.find("OK    " + emitente + " ("), std::string::npos) << saida;
  // Any other is reported and kept as it was; the day is not marked.
  EXPECT_NE(saida.find("FALHA " + configp + ": (1) Erro ao abrir a tabela: 47-"),
            std::string::npos)
      << saida;
  EXPECT_NE(LogReindexar().find("               (1) Erro ao abrir a tabela: 47-"),
            std::string::npos);
  EXPECT_EQ(LeArquivo(configp), configp_antes);
  EXPECT_EQ(AutoReindex(), "");
}

TEST_F(E2eManutencaoTest, ARunThatCannotStartEndsWithFourAndALineThatSaysWhy) {
  Copia("2026/11/NFe.tps");
  // Another computer's installation of a new version holds the database.
  const std::string pronto = tmp_ / "pronto";
  const std::string fim = tmp_ / "fim";
  platform::StartOptions opcoes;
  opcoes.hidden = true;
  int pid = 0;
  ASSERT_TRUE(platform::StartProcess(
                  SMF_PROCESSO,
                  platform::JoinCommandLine({"pc=" + sistema_, "nome=Geral",
                                             "descricao=Instalação de nova versão", "pode=0",
                                             "monitor=0", "computador=ESTACAO2",
                                             "pronto=" + pronto, "fim=" + fim}),
                  opcoes, &pid)
                  .ok());
  for (int i = 0; i < 3000 && !PathExists(pronto); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(PathExists(pronto));

  std::string saida;
  EXPECT_EQ(Automatico(&saida), 4) << saida;
  CriaArquivo(fim);
  EXPECT_EQ(Termina(pid), 0);
  EXPECT_THAT(saida, HasSubstr("Manutenção das tabelas não iniciada: Existe(m) 1 processo(s)"));
  EXPECT_THAT(saida, HasSubstr(" (em uso por: instalação de nova versão por "));
  EXPECT_THAT(saida, HasSubstr(" em ESTACAO2 desde "));
  EXPECT_TRUE(TabelasDoLog().empty());
  EXPECT_EQ(saida.find("OK    "), std::string::npos) << saida;
  EXPECT_NE(LogReindexar().find("Manutenção das tabelas do sistema, Reindexar"),
            std::string::npos);
  EXPECT_EQ(AutoReindex(), "");

  // A shutdown asked by the monitor.
  CriaArquivo(JoinPath(sistema_, "mon/shutdown.mon"), "[Monitor]\r\n");
  EXPECT_EQ(Automatico(&saida), 4) << saida;
  EXPECT_THAT(saida, HasSubstr("Manutenção das tabelas não iniciada: Erro smf.Inicializa: "));
  ASSERT_TRUE(platform::RemoveFile(JoinPath(sistema_, "mon/shutdown.mon"),
                                   platform::DefaultFileSystem())
                  .ok());

  // No table tool.
  ASSERT_TRUE(platform::RemoveFile(JoinPath(sistema_, "tpsfix.exe"), platform::DefaultFileSystem())
                  .ok());
  EXPECT_EQ(Automatico(&saida), 4) << saida;
  EXPECT_THAT(saida, HasSubstr("Manutenção das tabelas não iniciada: O componente TPSFIX.EXE não "
                               "foi localizado na pasta do sistema."));
  EXPECT_TRUE(TabelasDoLog().empty());
}

TEST_F(E2eManutencaoTest, ARunKilledOnThisComputerDoesNotKeepTheNextOneOut) {
  Copia("2026/11/NFe.tps");
  // Held open (shared) by the test, the table keeps the run's key rebuild
  // waiting for it alone (ten seconds at most): the run is killed while it
  // holds the database, whatever the moment.
  tables::Table ocupada;
  ocupada.Point(dictionary::DeclaracaoNFe(), JoinPath(Dados(), "2026/11/NFe.tps"));
  ASSERT_TRUE(ocupada.Open(tables::OpenMode::kShared)) << ocupada.error().text;
  const int pid = Inicia(sistema_, "ESTACAO1", {"automatico=1"});
  const std::string inativo = JoinPath(sistema_, "mon/inativo.mon");
  for (int i = 0; i < 3000 && !PathExists(inativo); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(PathExists(inativo));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  EXPECT_EQ(Termina(pid), 128 + SIGKILL);
  ASSERT_TRUE(ocupada.Close());
  // The killed run's row is still in the process table.
  {
    tables::Table arqsmf;
    arqsmf.Point(dictionary::DeclaracaoArqSmf(), JoinPath(Dados(), "arqsmf.tps"));
    ASSERT_TRUE(arqsmf.Open(tables::OpenMode::kSharedReadOnly)) << arqsmf.error().text;
    std::int64_t linhas = 0;
    ASSERT_TRUE(arqsmf.Records(&linhas));
    ASSERT_EQ(linhas, 1);
  }
  // The monitor's signal of the killed run stays; only the general process
  // may pass it, and the next run is one.
  std::string saida;
  EXPECT_EQ(Automatico(&saida), 0) << saida;
  EXPECT_NE(saida.find("OK    " + JoinPath(Dados(), "2026/11/NFe.tps") + " ("), std::string::npos)
      << saida;
}

TEST_F(E2eManutencaoTest, AConfigurationFolderTooLongForTheProcessTableStopsWithALine) {
  std::string longa = tmp_.path();
  while (longa.size() < 2005) longa += "/" + std::string(200, 'p');
  CriaPastas(longa);
  EXPECT_EQ(Roda(sistema_, {"pc=" + longa}), 0);
  ASSERT_TRUE(platform::IsDirectory(JoinPath(longa, "Dados")));
  const std::string arquivo = tmp_ / "saida.txt";
  const int codigo = Termina(Inicia(sistema_, "ESTACAO1", {"automatico=1", "pc=" + longa}, arquivo));
  const std::string saida = LeArquivo(arquivo);
  EXPECT_EQ(codigo, 4) << saida;
  const std::string linha =
      "Manutenção das tabelas não iniciada: O atributo [PastaSemaforo] passa de 2000 caracteres "
      "(a pasta tem " + std::to_string(JoinPath(longa, "Dados").size()) + ")";
  EXPECT_THAT(saida, HasSubstr(linha + "\n"));
  // The log says it whole too.
  const std::string log = LeArquivo(
      JoinPath(longa, "tmp/log-reindexar_" + platform::FormatDateIso(Hoje()) + ".log"));
  EXPECT_THAT(log, HasSubstr(" - O atributo [PastaSemaforo] passa de 2000 caracteres (a pasta tem "));
}

}  // namespace
}  // namespace e2e
