// The built tabwarden program: start-up of fresh and existing installations,
// the stops, parked documents, the locator, and input it must survive.
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/declaracoes.h"
#include "e2e_tabwarden/tabwarden_fixture.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "tables/record.h"
#include "tables/table.h"

namespace e2e {
namespace {

// The first start runs with no arguments, so the installation is made in sistema_ itself. Each
// conversion mark must carry the day number read just before or just after that start, so a run
// that crosses midnight still passes.
TEST_F(E2eTabwardenTest, FreshInstallationThenASecondStartTheSameDayCreatesNothing) {
  const std::int32_t dia_antes = Hoje();
  ASSERT_EQ(Roda(sistema_, {}), 0);
  const std::int32_t dia_depois = Hoje();
  // A new database is born converted, but for 3, 12 and 22.
  std::set<std::string> esperadas;
  for (int n = 0; n <= 24; ++n) {
    if (n != 3 && n != 12 && n != 22) esperadas.insert("Conversao" + std::to_string(n));
  }
  const std::vector<std::string> chaves = platform::IniKeys(ControleConversoes(), "Data");
  EXPECT_EQ(std::set<std::string>(chaves.begin(), chaves.end()), esperadas);
  for (const std::string& chave : esperadas) {
    const std::string dia = platform::IniRead(ControleConversoes(), "Data", chave);
    EXPECT_TRUE(dia == std::to_string(dia_antes) || dia == std::to_string(dia_depois))
        << chave << "=" << dia;
  }
  // Every one of these folders, nested ones included, must exist after the first start.
  for (const char* pasta : {"Dados", "backup", "email/recebido", "importar/Outros_anexos",
                            "memorizar/invalidos", "tmp/Crash", "upload/erros", "xml"}) {
    EXPECT_TRUE(platform::IsDirectory(JoinPath(sistema_, pasta))) << pasta;
  }
  EXPECT_EQ(platform::IniRead(JoinPath(sistema_, "System/LEIA-ME.txt"), "Aviso", "Linha1"),
            "Nao apague ou modifique esse arquivo.");
  // Only the length of the check code is fixed, 32 characters; its value is not checked here.
  EXPECT_EQ(platform::IniRead(JoinPath(sistema_, "System/LEIA-ME.txt"), "Check", "Code").size(),
            32u);
  const std::string uid =
      platform::IniRead(JoinPath(sistema_, "Dados/ConfigI.tps"), "globalmachine", "uid");
  // The machine identifier in ConfigI.tps must be 36 characters long, the same length the
  // four-computer test below demands.
  EXPECT_EQ(uid.size(), 36u) << uid;
  EXPECT_EQ(platform::IniRead(JoinPath(sistema_, "Dados/ConfigVer.tps"), "tabwarden files",
                              "Versao"),
            "001.001.003");
  EXPECT_TRUE(PathExists(JoinPath(sistema_, "Dados/ConfigG.tps")));
  EXPECT_TRUE(PathExists(Localizador()));

  // Arvore lists every entry under sistema_, folders with a trailing slash and files with their
  // size, as the set compared further down shows. A second start on the same day must therefore
  // neither add, remove nor resize anything.
  std::set<std::string> antes;
  Arvore(sistema_, "", &antes);
  ASSERT_EQ(Roda(sistema_, {}), 0);
  std::set<std::string> depois;
  Arvore(sistema_, "", &depois);
  EXPECT_EQ(depois, antes);
}

// What a new database must hold after its start-up: every conversion mark
// but 3, 12 and 22, and the monitor's setting in its general settings.
void ConfereBaseNova(const std::string& dados) {
  std::set<std::string> esperadas;
  for (int n = 0; n <= 24; ++n) {
    if (n != 3 && n != 12 && n != 22) esperadas.insert("Conversao" + std::to_string(n));
  }
  const std::vector<std::string> chaves =
      platform::IniKeys(JoinPath(dados, "CtrlCnv.tps"), "Data");
  EXPECT_EQ(std::set<std::string>(chaves.begin(), chaves.end()), esperadas);
  // ConfigG is opened as a table through its dictionary declaration, shared and read-only. The two
  // key fields are set in the record before Get looks the row up by PK_GRUPO. A failed Open or Get
  // stops this check with the table's error text.
  const auto& decl = dictionary::DeclaracaoConfigG();
  tables::Table tabela;
  tabela.Point(decl, JoinPath(dados, "ConfigG.tps"));
  ASSERT_TRUE(tabela.Open(tables::OpenMode::kSharedReadOnly)) << tabela.error().text;
  tables::Record registro(decl);
  ASSERT_TRUE(registro.SetText("CONFIGG:GRUPO", "*CFG MONITOR"));
  ASSERT_TRUE(registro.SetText("CONFIGG:VAR", "veltrixpastalocal"));
  ASSERT_TRUE(tabela.Get("CONFIGG:PK_GRUPO", &registro)) << tabela.error().text;
  // Clipped reads the content field, which must hold "1" in a new base.
  EXPECT_EQ(registro.Clipped("CONFIGG:CONTEUDO"), "1");
}

// A first start killed anywhere (here at fifths of the time a whole first
// start takes), or a general settings table made by hand before it: the
// next start finishes the new database.
TEST_F(E2eTabwardenTest, FirstStartInterruptedAnywhereIsFinishedByTheNextStart) {
  // Folders that exist, as a server's share would.
  CriaPastas(tmp_ / "medida");
  // The length of one whole first start, measured on folders that already exist, sets the moments
  // of the kills in the loop below.
  const auto inicio = std::chrono::steady_clock::now();
  ASSERT_EQ(Roda(sistema_, {"pc=" + (tmp_ / "medida")}), 0);
  const auto duracao = std::chrono::steady_clock::now() - inicio;
  ConfereBaseNova(tmp_ / "medida/Dados");

  {
    SCOPED_TRACE("tabela feita antes");
    const std::string pasta = tmp_ / "feita";
    CriaPastas(JoinPath(pasta, "Dados"));
    // Tpsfix with "cria" makes ConfigG.tps before any start, so the start must fill a table it did
    // not create itself.
    ASSERT_EQ(Tpsfix({"cria", JoinPath(pasta, "Dados/ConfigG.tps")}), 0);
    ASSERT_EQ(Roda(sistema_, {"pc=" + pasta}), 0);
    ConfereBaseNova(JoinPath(pasta, "Dados"));
  }
  for (int quinto = 1; quinto <= 4; ++quinto) {
    SCOPED_TRACE("interrompida em " + std::to_string(quinto) + "/5");
    const std::string pasta = tmp_ / ("interrompida" + std::to_string(quinto));
    CriaPastas(pasta);
    const int pid = Inicia(sistema_, "", {"pc=" + pasta});
    // Kills fall at one to four fifths of the measured time: a start that took 2 s is killed after
    // 0.4, 0.8, 1.2 and 1.6 s. Five fifths, the whole start, was already checked above.
    std::this_thread::sleep_for(duracao * quinto / 5);
    ::kill(pid, SIGKILL);
    (void)Termina(pid);
    // Termina collects the killed process and its result is not used. Each interrupted folder has
    // its own name, so no start sees what another left. The following start must end with 0 and
    // leave a complete new base.
    ASSERT_EQ(Roda(sistema_, {"pc=" + pasta}), 0);
    ConfereBaseNova(JoinPath(pasta, "Dados"));
  }
}

// Four computers starting a new installation at once: one identifier is
// stored, and it is the one each of them shows and uses.
TEST_F(E2eTabwardenTest, ComputersStartingANewInstallationTogetherShowTheStoredIdentifier) {
  std::vector<int> processos;
  for (int i = 1; i <= 4; ++i) {
    // Each process gets its own computer name and its own output file. All four are started before
    // any is waited for, so their first starts overlap.
    processos.push_back(Inicia(sistema_, "ESTACAO" + std::to_string(i), {},
                               tmp_ / ("saida" + std::to_string(i) + ".txt")));
  }
  for (int pid : processos) EXPECT_EQ(Termina(pid), 0);
  const std::string uid =
      platform::IniRead(JoinPath(sistema_, "Dados/ConfigI.tps"), "globalmachine", "uid");
  ASSERT_EQ(uid.size(), 36u) << uid;
  for (int i = 1; i <= 4; ++i) {
    const std::string saida = LeArquivo(tmp_ / ("saida" + std::to_string(i) + ".txt"));
    // The stored identifier must appear on each computer's own "Identificação:" line, label
    // padding and line end included, so none shows an identifier other than the one kept in
    // ConfigI.tps.
    EXPECT_NE(saida.find("Identificação:          " + uid + "\n"), std::string::npos)
        << "ESTACAO" << i << ":\n" << saida;
  }
  ConfereBaseNova(Dados());
}

// As a service (svc=1), a configuration folder that cannot be reached ends the start with code 1.
// The folder is named in the system folder's log and is not created.
TEST_F(E2eTabwardenTest, UnreachableFolderAsAServiceStopsWithTheReasonInTheLog) {
  const std::string fora = tmp_ / "servidor/dados";
  EXPECT_EQ(Roda(sistema_, {"svc=1", "pc=" + fora}), 1);
  EXPECT_NE(LogSistema(sistema_).find("Pasta " + fora + " não pode ser acessada."),
            std::string::npos)
      << LogSistema(sistema_);
  EXPECT_FALSE(PathExists(fora));
}

TEST_F(E2eTabwardenTest, ProgramDataFolderIsRefused) {
  // Instala puts the program under a path that holds ProgramData. Both a plain start and a service
  // start end with 1 there, and neither makes a Dados folder.
  const std::string pasta = Instala(tmp_ / "ProgramData/Produto");
  for (const std::vector<std::string>& argumentos :
       {std::vector<std::string>{}, std::vector<std::string>{"svc=1"}}) {
    EXPECT_EQ(Roda(pasta, argumentos), 1);
    EXPECT_FALSE(PathExists(JoinPath(pasta, "Dados")));
  }
  // The reason in the log names the folder the program is installed in.
  EXPECT_NE(LogSistema(pasta).find("Esse sistema está instalado na pasta " + pasta),
            std::string::npos);
}

TEST_F(E2eTabwardenTest, ParkedDocumentsAreDeliveredAtTheNextStart) {
  // Files waiting in the system folder's tmp/needskyfetch are handed to the base given by pc=. The
  // XML document lands in memorizar with its content, the text file appears nowhere in the base,
  // and the pending folder is gone afterwards.
  const std::string pendente = JoinPath(sistema_, "tmp/needskyfetch");
  CriaPastas(pendente);
  CriaArquivo(JoinPath(pendente, "document.xml"), "<nfeProc/>");
  CriaArquivo(JoinPath(pendente, "notas.txt"), "x");
  const std::string base = tmp_ / "base";
  CriaPastas(base);
  ASSERT_EQ(Roda(sistema_, {"pc=" + base}), 0);
  EXPECT_EQ(LeArquivo(JoinPath(base, "memorizar/document.xml")), "<nfeProc/>");
  EXPECT_FALSE(PathExists(pendente));
  std::set<std::string> arvore;
  Arvore(base, "", &arvore);
  for (const std::string& caminho : arvore) {
    EXPECT_EQ(caminho.find("notas.txt"), std::string::npos) << caminho;
  }
}

// Only files are delivered: a folder someone put there, whatever its name,
// is left whole with everything in it.
TEST_F(E2eTabwardenTest, PendingFolderKeepsItsSubfoldersWithEverythingInThem) {
  const std::string pendente = JoinPath(sistema_, "tmp/needskyfetch");
  CriaPastas(JoinPath(pendente, "lote/interno"));
  CriaPastas(JoinPath(pendente, "pasta.xml"));
  CriaArquivo(JoinPath(pendente, "document.xml"), "<nfeProc/>");
  CriaArquivo(JoinPath(pendente, "lote/nota.xml"), "<nota/>");
  CriaArquivo(JoinPath(pendente, "lote/interno/copia.dnk"), "dnk");
  CriaArquivo(JoinPath(pendente, "pasta.xml/leia.txt"), "txt");
  const std::string base = tmp_ / "base";
  CriaPastas(base);
  ASSERT_EQ(Roda(sistema_, {"pc=" + base}), 0);
  EXPECT_EQ(LeArquivo(JoinPath(base, "memorizar/document.xml")), "<nfeProc/>");
  EXPECT_FALSE(PathExists(JoinPath(pendente, "document.xml")));
  std::set<std::string> restante;
  Arvore(pendente, "", &restante);
  // Every folder and every file under one stays; folders end with a slash and files carry their
  // size, so "<nota/>" shows as 7. Only document.xml, at the top level, was taken.
  EXPECT_EQ(restante, (std::set<std::string>{"lote/", "lote/nota.xml 7", "lote/interno/",
                                             "lote/interno/copia.dnk 3", "pasta.xml/",
                                             "pasta.xml/leia.txt 3"}));
  // A folder named like a document is not delivered, and neither is a file inside a subfolder.
  EXPECT_FALSE(PathExists(JoinPath(base, "memorizar/pasta.xml")));
  EXPECT_FALSE(PathExists(JoinPath(base, "memorizar/nota.xml")));
}

// An opening quote that is never closed is dropped and the rest of the value
// kept; stray quotes elsewhere are no parameter and no document.
TEST_F(E2eTabwardenTest, UnbalancedQuotesOnTheCommandLineAreReadAndTheStartEndsNormally) {
  const std::string base = tmp_ / "base";
  CriaPastas(base);
  // svc="1 still acts as svc=1 and pc="base as pc=base, since the installation is found in base
  // below. Bare quotes, =" and /" are ignored, and the start ends with 0.
  ASSERT_EQ(Roda(sistema_, {"svc=\"1", "pc=\"" + base, "\"", "\"\"\"", "=\"", "/\"",
                            "\"nota.xml", "first=1\""}),
            0);
  EXPECT_TRUE(PathExists(JoinPath(base, "Dados/ConfigI.tps")));
  // Nothing is installed in the system folder, which shows the pc= value was taken.
  EXPECT_FALSE(PathExists(JoinPath(sistema_, "Dados/ConfigI.tps")));
  // "nota.xml is not parked as a document, so no pending folder appears.
  EXPECT_FALSE(PathExists(JoinPath(sistema_, "tmp/needskyfetch")));
}

// Damaged values in the version file: the guard's numbers read as 0 and a
// recorded version that is no version at all gives way to the running one;
// everything else in the file is kept as it was.
TEST_F(E2eTabwardenTest, GarbageInTheVersionFileIsRecordedOverAndTheRestKept) {
  const std::string arquivo = JoinPath(Dados(), "ConfigVer.tps");
  // These lines belong to other sections and must come back byte for byte after the start,
  // readable or not.
  const std::string outras =
      "[tabwarden.exe]\r\nVersao:Atual=abc\r\nRelease:Atual=\r\nCompilacao:Atual=7x\r\n"
      "=sem nome\r\n[PC\r\nDataUltimaBuscaPelaRede=\xff\xfe\r\n";
  CriaPastas(Dados());
  // The count form of the constructor makes a first line of 23 bytes with no '='. The damaged
  // Versao and DataVersao in the program's own section follow it.
  CriaArquivo(arquivo, std::string("\x01\x02 sem sinal de igual\r\n", 23) +
                           "[tabwarden files]\r\nVersao=lixo\r\nDataVersao=ontem\r\n" + outras);
  ASSERT_EQ(Roda(sistema_, {}), 0);
  // Versao is rewritten with the running version, and DataVersao with the running version's day
  // number built by DayNumber.
  EXPECT_EQ(platform::IniRead(arquivo, "tabwarden files", "Versao"), "001.001.003");
  EXPECT_EQ(platform::IniRead(arquivo, "tabwarden files", "DataVersao"),
            std::to_string(platform::DayNumber(2019, 12, 18)));
  const std::string depois = LeArquivo(arquivo);
  // rfind at position 0 only matches at the start, so the damaged first line must still open the
  // file.
  EXPECT_EQ(depois.rfind(std::string("\x01\x02 sem sinal de igual\r\n", 23), 0), 0u) << depois;
  EXPECT_NE(depois.find(outras), std::string::npos) << depois;
}

TEST_F(E2eTabwardenTest, CommandLineFolderWinsOverTheLocatorWhichStaysUnchanged) {
  // The locator, a ConfigBD table written here with Create and Add, names do_localizador as the
  // configuration folder.
  const std::string do_localizador = tmp_ / "servidor";
  const std::string da_linha = tmp_ / "linha";
  CriaPastas(do_localizador);
  CriaPastas(da_linha);
  CriaPastas(JoinPath(sistema_, "Dados"));
  {
    const auto& decl = dictionary::DeclaracaoConfigBD();
    tables::Table t;
    t.Point(decl, Localizador());
    ASSERT_TRUE(t.Create());
    ASSERT_TRUE(t.Open(tables::OpenMode::kShared));
    tables::Record r(decl);
    ASSERT_TRUE(r.SetText("CONFIGBD:PASTACONFIGURACAO", do_localizador));
    ASSERT_TRUE(t.Add(r));
  }
  const std::string antes = LeArquivo(Localizador());
  // With pc= the start installs in da_linha and leaves the locator's folder untouched. The locator
  // itself, compared byte for byte, is not rewritten.
  ASSERT_EQ(Roda(sistema_, {"pc=" + da_linha}), 0);
  EXPECT_TRUE(PathExists(JoinPath(da_linha, "Dados/ConfigI.tps")));
  EXPECT_FALSE(PathExists(JoinPath(do_localizador, "Dados")));
  EXPECT_EQ(LeArquivo(Localizador()), antes);

  // Without pc= the folder named by the locator is used.
  ASSERT_EQ(Roda(sistema_, {}), 0);
  EXPECT_TRUE(PathExists(JoinPath(do_localizador, "Dados/ConfigI.tps")));
}

TEST_F(E2eTabwardenTest, DamagedLocatorStopsAndIsKept) {
  CriaPastas(JoinPath(sistema_, "Dados"));
  // 8192 bytes that cycle through the values 0 to 252 and hold no valid table. As a service the
  // start ends with 1.
  std::string lixo(8192, '\0');
  for (std::size_t i = 0; i < lixo.size(); ++i) lixo[i] = static_cast<char>((i * 7919) % 253);
  CriaArquivo(Localizador(), lixo);
  EXPECT_EQ(Roda(sistema_, {"svc=1"}), 1);
  EXPECT_EQ(LeArquivo(Localizador()), lixo);
  // The damaged locator is neither changed nor copied aside to a .o01 file, and the log holds the
  // table error with number 36.
  EXPECT_FALSE(PathExists(Localizador() + ".o01"));
  EXPECT_NE(LogSistema(sistema_).find(": Erro 36 - "), std::string::npos) << LogSistema(sistema_);
}

// --- Folders that cannot hold an installation ----------------------------------

TEST_F(E2eTabwardenTest, AConfigurationPathThatIsAFileStopsWithTheReasonInTheSystemFolder) {
  const std::string arquivo = tmp_ / "dados.txt";
  CriaArquivo(arquivo, "não é uma pasta");
  // Both the file itself and a path below it are refused with code 1 and named in the system
  // folder's log; the file keeps its content.
  for (const std::string& pc : {arquivo, JoinPath(arquivo, "sub")}) {
    EXPECT_EQ(Roda(sistema_, {"svc=1", "pc=" + pc}), 1) << pc;
    EXPECT_NE(LogSistema(sistema_).find("Pasta " + pc + " não pode ser acessada."),
              std::string::npos)
        << pc << "\n" << LogSistema(sistema_);
  }
  EXPECT_EQ(LeArquivo(arquivo), "não é uma pasta");
}

// A folder nobody may write in: root writes everywhere, so the program runs
// as an unprivileged user (setpriv) when the test runs as root.
TEST_F(E2eTabwardenTest, AFolderThatCannotBeWrittenStopsAtOnceWithTheReason) {
  std::vector<std::string> prefixo;
  // As root, setpriv runs the program with user and group 65534 and no extra groups. tmp_ is
  // opened to others and sistema_ made writable by all, so that process can reach the folder and
  // write its log there. Without setpriv the test is skipped.
  if (::geteuid() == 0) {
    if (std::system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    prefixo = {"--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    ASSERT_EQ(::chmod(tmp_.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(sistema_.c_str(), 0777), 0);
  }
  const std::string somente_leitura = tmp_ / "somente-leitura";
  CriaPastas(somente_leitura);
  // Mode 0555 lets anyone list and enter the folder, and lets nobody but root write in it.
  ASSERT_EQ(::chmod(somente_leitura.c_str(), 0555), 0);

  std::vector<std::string> argumentos = prefixo;
  const std::string programa = JoinPath(sistema_, "tabwarden.exe");
  // Under setpriv the program path follows "--" as an argument; run directly, it is the program
  // itself.
  if (!prefixo.empty()) argumentos.push_back(programa);
  argumentos.insert(argumentos.end(), {"svc=1", "pc=" + somente_leitura});
  platform::StartOptions opcoes;
  opcoes.hidden = true;
  opcoes.working_directory = tmp_.path();
  int codigo = -1;
  ASSERT_TRUE(platform::RunProcess(prefixo.empty() ? programa : "setpriv",
                                   platform::JoinCommandLine(argumentos), opcoes, &codigo)
                  .ok());
  EXPECT_EQ(codigo, 1);
  const std::string log = LogSistema(sistema_);
  EXPECT_NE(log.find("Pasta " + somente_leitura + " não pode ser acessada."), std::string::npos)
      << log;
  // The log holds both the general refusal and the write failure, and a reason follows the colon
  // of the latter.
  EXPECT_NE(log.find("Não é possível gravar na pasta " + somente_leitura + ": "),
            std::string::npos)
      << log;
  std::set<std::string> dentro;
  Arvore(somente_leitura, "", &dentro);
  // The refused start wrote nothing inside the folder.
  EXPECT_TRUE(dentro.empty());
}

TEST_F(E2eTabwardenTest, AConfigurationFolderOfOver500CharactersHoldsAWholeInstallation) {
  // Components of 100 'p' are added while more than 101 characters are missing, each growing the
  // path by 101 with its slash. A last 'q' component then brings the path to exactly 521. From a
  // 30-character tmp_ the path goes 131, 232, 333, 434, then 86 'q' plus a slash reach 521.
  std::string base = tmp_.path();
  while (521 - base.size() > 101) base = JoinPath(base, std::string(100, 'p'));
  base = JoinPath(base, std::string(521 - base.size() - 1, 'q'));
  ASSERT_EQ(base.size(), 521u);
  CriaPastas(base);
  // On failure, both the base's log and the system folder's log are shown.
  ASSERT_EQ(Roda(sistema_, {"svc=1", "pc=" + base}), 0) << LogSistema(base) << LogSistema(sistema_);
  for (const char* arquivo : {"Dados/ConfigG.tps", "Dados/ConfigI.tps", "System/LEIA-ME.txt"}) {
    EXPECT_TRUE(PathExists(JoinPath(base, arquivo))) << arquivo;
  }
  tables::Table configg;
  configg.Point(dictionary::DeclaracaoConfigG(), JoinPath(base, "Dados/ConfigG.tps"));
  ASSERT_TRUE(configg.Open(tables::OpenMode::kSharedReadOnly)) << configg.error().driver_text;
  std::int64_t registros = 0;
  ASSERT_TRUE(configg.Records(&registros));
  EXPECT_EQ(registros, 1);  // the general monitor setting of a new database
}

// --- Usage --------------------------------------------------------------------

TEST_F(E2eTabwardenTest, HelpIsAnsweredAndTheBuildFolderNeverBecomesAnInstallation) {
  // The program as built, run where it was built, as a developer would.
  const std::string compilado = TABWARDEN_PROGRAMA;
  // The build folder is the program path up to its last slash.
  const std::string pasta_compilado = compilado.substr(0, compilado.rfind('/'));
  ASSERT_FALSE(PathExists(JoinPath(pasta_compilado, "Dados")));
  // Each case holds the arguments, the exit code expected, and text that must appear on standard
  // output and on standard error; an empty text matches anything. Help answers with 0, usage
  // errors with 2.
  const struct {
    std::string argumentos;
    int codigo;
    std::string na_saida;
    std::string nos_erros;
  } casos[] = {
      {"--help", 0, "Uso:", ""},
      {"-h", 0, "Uso:", ""},
      {"-H svc=1", 0, "--help, -h", ""},
      {"--versao", 2, "", "opção desconhecida: --versao"},
      {"svc=1", 2, "", "pasta de compilação"},
      {"svc=1 nota.xml", 2, "", "po=PASTA"},
  };
  const std::string saida = tmp_ / "saida.txt";
  const std::string erros = tmp_ / "erros.txt";
  for (const auto& caso : casos) {
    // The shell starts the program from tmp_ with the address sanitizer's leak detection off. Its
    // two streams go to files that each case overwrites.
    const std::string comando = "cd '" + tmp_.path() + "' && ASAN_OPTIONS=detect_leaks=0 '" +
                                compilado + "' " + caso.argumentos + " >'" + saida + "' 2>'" +
                                erros + "'";
    const int estado = std::system(comando.c_str());
    ASSERT_TRUE(WIFEXITED(estado)) << caso.argumentos;
    EXPECT_EQ(WEXITSTATUS(estado), caso.codigo) << caso.argumentos;
    EXPECT_NE(LeArquivo(saida).find(caso.na_saida), std::string::npos) << caso.argumentos;
    EXPECT_NE(LeArquivo(erros).find(caso.nos_erros), std::string::npos)
        << caso.argumentos << ": " << LeArquivo(erros);
    EXPECT_FALSE(PathExists(JoinPath(pasta_compilado, "Dados"))) << caso.argumentos;
    // Neither the build folder nor the working folder becomes an installation in any case.
    EXPECT_FALSE(PathExists(JoinPath(tmp_.path(), "Dados"))) << caso.argumentos;
  }
  // Installed, the same program still answers, and installs nothing.
  EXPECT_EQ(Roda(sistema_, {"--help"}), 0);
  // --help installs nothing, so the fixture's Dados() folder is still absent.
  EXPECT_FALSE(PathExists(Dados()));
}

// --- Settings files that are not --------------------------------------------------

TEST_F(E2eTabwardenTest, ASettingsFileThatCannotBeReadStopsTheStartNamingIt) {
  const struct {
    std::string arquivo;
    std::string conteudo;  // "" : a FIFO, which nobody ever writes
  } casos[] = {
      {"Dados/ConfigI.tps", ""},
      {"Dados/CtrlCnv.tps", ""},
      {"Dados/ConfigI.tps", std::string(5 * 1024 * 1024, '\0')},
      {"Dados/ConfigVer.tps", "[Versao]\r\n" + std::string(100000, 'x')},
      {"System/LEIA-ME.txt", ""},
  };
  // Each case gets its own base folder, base1 to base5, by n.
  int n = 0;
  for (const auto& caso : casos) {
    const std::string base = tmp_ / ("base" + std::to_string(++n));
    const std::string arquivo = JoinPath(base, caso.arquivo);
    CriaPastas(arquivo.substr(0, arquivo.rfind('/')));
    // A FIFO with no writer makes a plain open for reading wait, which is why each start is
    // bounded below.
    if (caso.conteudo.empty()) {
      ASSERT_EQ(::mkfifo(arquivo.c_str(), 0666), 0);
    } else {
      CriaArquivo(arquivo, caso.conteudo);
    }
    platform::StartOptions opcoes;
    opcoes.hidden = true;
    opcoes.working_directory = tmp_.path();
    int pid = 0;
    ASSERT_TRUE(platform::StartProcess(JoinPath(sistema_, "tabwarden.exe"),
                                       platform::JoinCommandLine({"svc=1", "pc=" + base}), opcoes,
                                       &pid)
                    .ok());
    // 1200 polls of 50 ms are 60 s.
    int codigo = -1;
    // A start that blocks on the file never ends: give it a minute at most.
    for (int espera = 0; espera < 1200 && !platform::ChildExitCode(pid, &codigo); ++espera) {
      ::usleep(50 * 1000);
    }
    // A start still running is killed, reported, collected so no zombie is left, and its remaining
    // checks are skipped.
    if (platform::ProcessAlive(pid)) {
      ::kill(pid, SIGKILL);
      ADD_FAILURE() << caso.arquivo << ": the start never ended";
      while (!platform::ChildExitCode(pid, &codigo)) ::usleep(10 * 1000);
      continue;
    }
    EXPECT_EQ(codigo, 1) << caso.arquivo;
    const std::string log = LogSistema(base);
    EXPECT_NE(log.find("Arquivo de configuração " + arquivo + " não pode ser lido: "),
              std::string::npos)
        << caso.arquivo << "\n" << log;
    // Regular files must be left as they were. A FIFO is not read back, since reading it would
    // block.
    if (!caso.conteudo.empty()) EXPECT_TRUE(LeArquivo(arquivo) == caso.conteudo) << caso.arquivo;
  }
}

// --- What killed starts leave behind ------------------------------------------------

TEST_F(E2eTabwardenTest, WorkFilesOfKilledStartsAreRemovedByTheNextOne) {
  // The id of a process that has ended.
  int morto = 0;
  platform::StartOptions opcoes;
  opcoes.hidden = true;
  // A /bin/true child that has exited gives the id of an ended process, used in the work-file
  // names below as their owner.
  ASSERT_TRUE(platform::StartProcess("/bin/true", "", opcoes, &morto).ok());
  int codigo = -1;
  // Up to 1000 polls of 10 ms wait for /bin/true to end with 0.
  for (int espera = 0; espera < 1000 && !platform::ChildExitCode(morto, &codigo); ++espera) {
    ::usleep(10 * 1000);
  }
  ASSERT_EQ(codigo, 0);
  const std::string m = std::to_string(morto);
  // The test's own id names a process that is running.
  const std::string vivo = std::to_string(::getpid());
  const std::string base = tmp_ / "base";
  CriaPastas(JoinPath(base, "System"));
  CriaPastas(JoinPath(base, "Dados"));
  CriaPastas(Dados());
  const struct {
    std::string arquivo;
    bool velho;  // last written two minutes ago
    // Whether the file must still exist after the start.
    bool fica;
  } casos[] = {
      {JoinPath(Dados(), "ConfigBD.tps.new" + m), true, false},
      {JoinPath(Dados(), "ConfigBD.tps.new" + m + "-journal"), true, false},
      {JoinPath(base, "System/.LEIA-ME.txt." + m + "_0a1b2c3d.tmp"), true, false},
      {JoinPath(base, "Dados/.ConfigI.tps." + m + "_0a1b2c3d.tmp"), true, false},
      {JoinPath(base, "Dados/ConfigG.tps.new" + m), true, false},
      // A process that runs; one that may be another computer's, writing now;
      // names that do not say whose they are.
      {JoinPath(base, "System/.LEIA-ME.txt." + vivo + "_0a1b2c3d.tmp"), true, true},
      {JoinPath(base, "System/.LEIA-ME.txt." + m + "_99999999.tmp"), false, true},
      {JoinPath(base, "System/.LEIA-ME.txt.0a1b2c3d.tmp"), true, true},
      {JoinPath(base, "Dados/notas.new" + m), true, true},
  };
  for (const auto& caso : casos) {
    CriaArquivo(caso.arquivo, "x");
    if (caso.velho) {
      // utimes sets access and modification times 120 s back, so these files look older than a
      // write in progress. Files not marked old keep the current time.
      const struct timeval antes[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
      ASSERT_EQ(::utimes(caso.arquivo.c_str(), antes), 0);
    }
  }
  // A service start on base must remove exactly the old work files of the ended process and keep
  // the rest.
  ASSERT_EQ(Roda(sistema_, {"svc=1", "pc=" + base}), 0);
  for (const auto& caso : casos) EXPECT_EQ(PathExists(caso.arquivo), caso.fica) << caso.arquivo;

  // A first start killed after the day's check: the next start of the same
  // day removes what it left too.
  const std::string deixados[] = {
      JoinPath(base, "Dados/.CtrlCnv.tps." + m + "_0a1b2c3d.tmp"),
      JoinPath(base, "Dados/ConfigG.tps.new" + m),
      JoinPath(base, "Dados/.ConfigI.tps." + m + "_4e5f6a7b.tmp"),
  };
  for (const std::string& arquivo : deixados) {
    CriaArquivo(arquivo, "x");
    const struct timeval antes[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    ASSERT_EQ(::utimes(arquivo.c_str(), antes), 0);
  }
  // A second start on the same base and the same day must still remove them.
  ASSERT_EQ(Roda(sistema_, {"svc=1", "pc=" + base}), 0);
  for (const std::string& arquivo : deixados) EXPECT_FALSE(PathExists(arquivo)) << arquivo;
}

}  // namespace
}  // namespace e2e
