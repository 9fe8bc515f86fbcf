/*
 * Runs the start-up sequence (Inicializacao) end to end against a fixture installation and checks
 * what it leaves behind: folders, tables, the locator, dialogs, started processes and the exit
 * code. The fixture replaces each outside step in EtapasExternas with a recorder that appends the
 * step's name to eventos_, plus markers for what the globals held when it ran, so tests can check
 * both the order of those steps and what was settled before each one. Executa parses one command
 * line and runs one sequence, and NovoProcesso resets the in-memory state between runs. The disk
 * is not reset, so later runs see the files and settings that earlier runs left. Dialog answers,
 * folder picks and subfolder choices are queued on the scripted views before a run.
 */
#include "tabwarden/inicializacao.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "support/instalacao_fixture.h"
#include "support/scripted_subfolder_warning_view.h"
#include "installation/localizador_bd.h"
#include "tables/record.h"
#include "tables/table.h"
#include "runtime/linha_comando.h"
#include "support/test_env.h"

namespace tabwarden {
namespace {

using namespace test_support;

using platform::JoinPath;
using platform::PathExists;
using test_support::CriaArquivo;
using test_support::CriaPastas;
using test_support::LeArquivo;

// The folder a locator names, or "" when it cannot be read.
std::string PastaDoLocalizador(const std::string& caminho) {
  const auto& decl = dictionary::DeclaracaoConfigBD();
  tables::Table t;
  t.Point(decl, caminho);
  tables::Record r(decl);
  // A failure to open, to set the order or to read a first record yields "?", so an empty result
  // means the locator was read and its folder field is blank.
  if (!t.Open(tables::OpenMode::kSharedReadOnly) || !t.SetOrder() || !t.Next(&r)) return "?";
  return r.Clipped("CONFIGBD:PASTACONFIGURACAO");
}

// Every test starts from the fixture's system folder and a separate, already existing base folder,
// base_, under the temporary tree.
class InicializacaoTest : public test_support::InstalacaoFixture {
 protected:
  InicializacaoTest() {
    base_ = tmp_ / "base";
    CriaPastas(base_);
    // Each step notes what the sequence had settled when it ran.
    auto nota = [this](std::string nome) {
      // Appends " tabelas" once the table file names include NFe.tps and " id" once the
      // installation identifier is set. For example, "registra tabelas" means the names were known
      // but the identifier was not yet set when that step ran.
      return [this, nome](installation::Instalacao&) {
        eventos_.push_back(nome + (glo_.ArquivosTabelas.count("NFe.tps") ? " tabelas" : "") +
                           (glo_.IdInstalacao.empty() ? "" : " id"));
      };
    };
    // The same for a step that may end the program; these go on.
    auto nota_final = [nota](std::string nome) {
      // The note is built once here and moved into the returned step, so each call only records
      // and reports that the program goes on.
      return [passo = nota(std::move(nome))](installation::Instalacao& instalacao) {
        passo(instalacao);
        return runtime::Fim::Segue();
      };
    };
    etapas_.guarda_versao = nota_final("guarda");
    // This step's answer comes from marca_base_nova_, which tests flip to simulate the marking of
    // a new database failing.
    etapas_.marca_conversoes_base_nova = [this, nota](installation::Instalacao& instalacao) {
      nota("base-nova")(instalacao);
      return marca_base_nova_;
    };
    etapas_.conversoes_anteriores = nota("anteriores");
    etapas_.registra_versao = nota_final("registra");
    etapas_.executa_conversoes = nota("conversoes");
  }

  // Runs the sequence with these parameters (porig is the system folder);
  // the exit code when it ended the program.
  std::optional<int> Executa(std::vector<std::string> argumentos) {
    // porig= is appended after the test's own arguments, so every run finds the fixture's system
    // folder without each test repeating it.
    argumentos.push_back("porig=" + sistema_);
    linha_ = LeLinhaDeComando(argumentos);
    Inicializacao inicializacao(glo_, util_, clock_, ui_, linha_, aviso_subpasta_, etapas_);
    // CodigoDeSaida turns the sequence's end into an exit code, and nullopt means the start-up
    // went on. Mudou is read from the same object afterwards because the object is destroyed when
    // Executa returns.
    auto codigo = CodigoDeSaida(inicializacao.Executa());
    mudou_ = inicializacao.Mudou();
    return codigo;
  }

  // A new process on the same machine: fresh settings and no messages.
  void NovoProcesso() {
    // Only the globals, eventos_ and the started-process list are reset. Files, the locator and
    // the ui_ message list carry over to the next run.
    glo_ = runtime::Globais();
    glo_.Sistema = "Tabwarden Files";
    glo_.Versao = 1;
    glo_.Release = 1;
    glo_.Compilacao = 3;
    glo_.CaminhoPrograma = JoinPath(sistema_, "tabwarden.exe");
    eventos_.clear();
    maquina_.processes().started.clear();
  }

  std::vector<std::string> Textos() const {
    std::vector<std::string> textos;
    for (const auto& m : ui_.messages()) textos.push_back(m.text);
    return textos;
  }

  // The locator lives in the system folder, not the base, so changing the base folder never moves
  // it.
  std::string Localizador() const { return JoinPath(sistema_, "Dados/ConfigBD.tps"); }

  std::string base_;
  ScriptedSubfolderWarningView aviso_subpasta_;
  EtapasExternas etapas_;
  LinhaDeComando linha_;
  std::vector<std::string> eventos_;
  bool mudou_ = false;
  bool marca_base_nova_ = true;  // what the marking of a new database answers
};

// The records of a general settings table as group/var/content; "-" when it
// cannot be read.
std::vector<std::string> RegistrosConfigG(const std::string& caminho) {
  const auto& decl = dictionary::DeclaracaoConfigG();
  tables::Table t;
  t.Point(decl, caminho);
  std::vector<std::string> linhas;
  tables::Record r(decl);
  // An unreadable table gives {"-"}, while a readable but empty one gives an empty list, so tests
  // can tell the two apart.
  if (!t.Open(tables::OpenMode::kSharedReadOnly) || !t.SetOrder()) return {"-"};
  while (t.Next(&r)) {
    linhas.push_back(r.Clipped("CONFIGG:GRUPO") + "/" + r.Clipped("CONFIGG:VAR") + "/" +
                     r.Clipped("CONFIGG:CONTEUDO"));
  }
  return linhas;
}

TEST_F(InicializacaoTest, FreshInstallationAndASecondStartTheSameDay) {
  // With pc= naming an existing empty folder, the first run builds the whole database without a
  // single message.
  ASSERT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_TRUE(ui_.messages().empty());
  EXPECT_TRUE(mudou_);
  EXPECT_TRUE(glo_.BaseNova);
  EXPECT_EQ(glo_.PastaConfiguracao, base_);
  // The year/month folder follows the fixture clock, not a fixed path chosen by the sequence.
  for (const char* pasta : {"Dados", "backup", "email/enviar", "memorizar/eventos", "xml",
                            "tmp/veltrix/empresas", "Dados/2019/12"}) {
    EXPECT_TRUE(platform::IsDirectory(JoinPath(base_, pasta))) << pasta;
  }
  EXPECT_NE(LeArquivo(JoinPath(base_, "System/LEIA-ME.txt")).find("Linha1="), std::string::npos);
  EXPECT_TRUE(PathExists(JoinPath(base_, "Dados/ConfigG.tps")));
  const std::string uid =
      platform::IniRead(JoinPath(base_, "Dados/ConfigI.tps"), "globalmachine", "uid");
  // The identifier read back from ConfigI.tps must have 36 characters and must match the one kept
  // in the globals.
  EXPECT_EQ(uid.size(), 36u);
  EXPECT_EQ(glo_.IdInstalacao, uid);
  // The steps of the other modules, in order: the version record after the
  // table names, the conversions after the identifier.
  EXPECT_EQ(eventos_, (std::vector<std::string>{"guarda", "base-nova", "anteriores",
                                                "registra tabelas", "conversoes tabelas id"}));
  EXPECT_EQ(platform::CurrentDirectory(), cwd_);  // never moved by the start-up
  // Only the base of this run follows pc=. The locator keeps a blank folder for runs without it.
  EXPECT_EQ(PastaDoLocalizador(Localizador()), "");  // pc= is never written into it

  NovoProcesso();
  const std::string aviso = LeArquivo(JoinPath(base_, "System/LEIA-ME.txt"));
  ASSERT_EQ(Executa({"pc=" + base_}), std::nullopt);
  // The second start on an existing database runs only the version guard and reports no change. It
  // also rewrites neither the identifier nor the notice file.
  EXPECT_FALSE(mudou_);
  EXPECT_FALSE(glo_.BaseNova);
  EXPECT_EQ(eventos_, (std::vector<std::string>{"guarda"}));
  EXPECT_EQ(glo_.IdInstalacao, uid);
  EXPECT_EQ(LeArquivo(JoinPath(base_, "System/LEIA-ME.txt")), aviso);
}

// A first start that ends before a new database is complete (killed, or its
// conversions could not be recorded) leaves it new for the next start, which
// finishes it.
TEST_F(InicializacaoTest, FirstStartEndingEarlyLeavesTheDatabaseNewForTheNext) {
  const std::string configg = JoinPath(base_, "Dados/ConfigG.tps");
  // Ended during the version guard, before the conversions were recorded.
  etapas_.guarda_versao = [](installation::Instalacao&) { return runtime::Fim::ComCodigo(9); };
  // The guard's code 9 becomes the exit code unchanged, and the later steps never run. ConfigG.tps
  // stays absent, and it is what these runs show deciding whether the database is still new.
  ASSERT_EQ(Executa({"pc=" + base_}), 9);
  EXPECT_TRUE(glo_.BaseNova);
  EXPECT_FALSE(PathExists(configg));

  NovoProcesso();
  // A null guard is skipped, which is why the first recorded event is "base-nova".
  etapas_.guarda_versao = nullptr;
  marca_base_nova_ = false;
  // The marking answers false, so the database stays new and ConfigG.tps is still not written.
  ASSERT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_TRUE(glo_.BaseNova);
  EXPECT_EQ(eventos_.front(), "base-nova");
  EXPECT_FALSE(PathExists(configg));

  NovoProcesso();
  marca_base_nova_ = true;
  ASSERT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_TRUE(glo_.BaseNova);
  EXPECT_EQ(eventos_.front(), "base-nova");
  // A successful marking writes exactly one settings record, and the fourth run then finds the
  // database no longer new.
  EXPECT_EQ(RegistrosConfigG(configg),
            (std::vector<std::string>{"*CFG MONITOR/veltrixpastalocal/1"}));

  NovoProcesso();
  ASSERT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_FALSE(glo_.BaseNova);
}

TEST_F(InicializacaoTest, CommandLineFolderWinsOverTheLocatorWhichStaysUnchanged) {
  const std::string servidor = tmp_ / "servidor";
  CriaPastas(servidor);
  // A first start without pc= makes the locator; then it is pointed elsewhere.
  CriaPastas(JoinPath(sistema_, "Dados"));
  {
    // Builds an installation directly from porig alone and sets its three folders, so the locator
    // is written just as a start without pc= would write it.
    installation::Instalacao inst(glo_, util_, clock_, {{"porig", sistema_}});
    inst.DefinePastaOriginal();
    inst.DefinePastaBase();
    inst.DefinePastaConfiguracao();
    std::string erro;
    ASSERT_FALSE(installation::LocalizadorBD(inst, util_).GravaNovaPasta(servidor, &erro));
    ASSERT_EQ(erro, "");
  }
  // The locator's bytes are saved so the run with pc= can be shown to leave them untouched.
  const std::string antes = LeArquivo(Localizador());
  NovoProcesso();
  ASSERT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_EQ(glo_.PastaConfiguracao, base_);
  EXPECT_EQ(LeArquivo(Localizador()), antes);

  NovoProcesso();
  // Without pc= the folder read from the locator is used.
  ASSERT_EQ(Executa({}), std::nullopt);
  EXPECT_EQ(glo_.PastaConfiguracao, servidor);
}

TEST_F(InicializacaoTest, ProgramDataFolderIsRefused) {
  sistema_ = tmp_ / "ProgramData/X";
  CriaPastas(sistema_);
  CriaArquivo(JoinPath(sistema_, "UNIS000.EXE"));
  // An uninstaller in the folder is what lets the program offer to start it. Exit code 1 is the
  // refusal.
  EXPECT_EQ(Executa({}), 1);
  ASSERT_EQ(ui_.messages().size(), 1u);
  const auto& m = ui_.messages()[0];
  EXPECT_EQ(m.caption, "Atenção");
  EXPECT_EQ(m.text.rfind("Esse sistema não pode ser instalado dentro da pasta \"ProgramData\"!", 0),
            0u);
  EXPECT_EQ(m.text.substr(m.text.size() - sistema_.size()), sistema_);
  // The uninstaller is offered (its start is all the program does).
  EXPECT_EQ(maquina_.processes().started, (std::vector<std::string>{JoinPath(sistema_, "UNIS000.EXE")}));
  EXPECT_TRUE(eventos_.empty());
  EXPECT_FALSE(PathExists(JoinPath(sistema_, "Dados")));

  // As a service: no dialog, the reason in the log.
  NovoProcesso();
  glo_.ModoServico = true;
  EXPECT_EQ(Executa({}), 1);
  // NovoProcesso leaves ui_ alone, so the count of one is the first run's dialog, and service mode
  // added none. It also started no uninstaller and wrote its reason to the system log instead.
  EXPECT_EQ(ui_.messages().size(), 1u);
  EXPECT_TRUE(eventos_.empty());
  EXPECT_TRUE(maquina_.processes().started.empty());
  EXPECT_NE(LogSistema(sistema_).find("Esse sistema está instalado na pasta " + sistema_),
            std::string::npos);
}

TEST_F(InicializacaoTest, UnreachableFolderWithoutDialogsIsAFatalStop) {
  const std::string fora = tmp_ / "servidor-fora";
  // Both a service that could ask and a console process that cannot ask must stop without a
  // dialog. The day's system log is removed after each pass so that the next pass's search cannot
  // match the previous line.
  for (bool servico : {true, false}) {
    NovoProcesso();
    glo_.ModoServico = servico;
    ui_.set_can_ask(servico);  // nobody at the console counts as a service
    EXPECT_EQ(Executa({"pc=" + fora}), 1);
    EXPECT_TRUE(ui_.messages().empty());
    EXPECT_NE(LogSistema(sistema_).find("Pasta " + fora + " não pode ser acessada."),
              std::string::npos);
    // A folder that cannot be reached is never created by this path.
    EXPECT_FALSE(PathExists(fora));
    (void)platform::RemoveFile(JoinPath(sistema_, "tmp/log-sistema_2019-12-18.log"), platform::DefaultFileSystem());
  }
}

TEST_F(InicializacaoTest, FolderDialogRetriesCreatesAndQuits) {
  // A folder that cannot be made: its parent is a file.
  CriaArquivo(tmp_ / "arquivo");
  const std::string impossivel = tmp_ / "arquivo/dados";
  // Answers are 1-based positions in the custom button list checked below, so 1 is Tentar and 4 is
  // Sair.
  ui_.QueueAnswer(1);  // Tentar
  ui_.QueueAnswer(2);  // Criar Pasta: fails, says why
  ui_.QueueAnswer(1);  // the error message
  ui_.QueueAnswer(4);  // Sair
  // Sair ends the program with code 0, unlike the fatal stops, which give 1.
  EXPECT_EQ(Executa({"pc=" + impossivel}), 0);
  const auto textos = Textos();
  ASSERT_EQ(textos.size(), 4u);
  EXPECT_EQ(ui_.messages()[0].custom_buttons, "Tentar|Criar Pasta|Alterar Pasta|Sair");
  EXPECT_EQ(textos[0].find("A pasta onde a base de dados desse sistema é armazenada não foi "
                           "localizada:|" + impossivel + "||"),
            0u);
  // A retry shows the same dialog again, unchanged.
  EXPECT_EQ(textos[1], textos[0]);
  EXPECT_EQ(textos[2].rfind("Não foi possível criar a pasta|" + impossivel + "||Erro: ", 0), 0u);
  // The text must be longer than its fixed parts plus the path, so some error detail follows
  // "Erro: ".
  EXPECT_GT(textos[2].size(), std::string("Não foi possível criar a pasta|||Erro: ").size() +
                                  impossivel.size());
  EXPECT_EQ(textos[3], textos[0]);

  // "Criar Pasta" that works goes on with the start-up.
  NovoProcesso();
  const std::string nova = tmp_ / "nova/base";
  ui_.QueueAnswer(2);
  // After the folder is made, the run continues to a full database in it, including missing parent
  // folders.
  EXPECT_EQ(Executa({"pc=" + nova}), std::nullopt);
  EXPECT_TRUE(PathExists(JoinPath(nova, "Dados/ConfigG.tps")));
}

TEST_F(InicializacaoTest, ChangingTheFolderWritesItIntoTheLocator) {
  const std::string fora = tmp_ / "fora";
  ui_.QueueAnswer(3);  // Alterar Pasta
  // The trailing slash from the picker is dropped, as PastaConfiguracao equals base_ exactly.
  ui_.QueueFolder(base_ + "/");
  EXPECT_EQ(Executa({"pc=" + fora}), std::nullopt);
  EXPECT_EQ(ui_.folder_pickers(),
            (std::vector<std::string>{
                "Selecione a pasta local ou da rede onde a base de dados será armazenada:"}));
  EXPECT_EQ(glo_.PastaConfiguracao, base_);
  EXPECT_EQ(PastaDoLocalizador(Localizador()), base_);
  // The only messages are the folder dialog and the success notice.
  ASSERT_EQ(Textos().size(), 2u);
  EXPECT_EQ(Textos()[1], "A nova pasta da base de dados foi configurada com sucesso para |" + base_);

  // A cancelled picker changes nothing and asks again.
  // Nothing is made in the folder given up.
  EXPECT_FALSE(PathExists(fora));
  // Local settings move with the chosen base.
  EXPECT_EQ(glo_.PastaLocal.rfind(base_ + "/Dados/Local/", 0), 0u) << glo_.PastaLocal;
  NovoProcesso();
  // No folder is queued for the picker, so it returns cancelled. Sair then exits with 0 and leaves
  // the locator as the previous run wrote it.
  ui_.QueueAnswer(3);
  ui_.QueueAnswer(4);
  EXPECT_EQ(Executa({"pc=" + fora}), 0);
  EXPECT_EQ(PastaDoLocalizador(Localizador()), base_);
}

TEST_F(InicializacaoTest, FirstStartAfterInstallingOnlyOffersTheRestart) {
  const std::string fora = tmp_ / "fora";
  const struct {
    const char* nome;
    std::vector<int> respostas;
    platform::Status reinicia;
    platform::Status shutdown;
    std::vector<std::string> eventos;
    std::string ultima;  // start of the last message
  } casos[] = {
      {"no", {ui::kButtonNo}, platform::Status::Ok(), platform::Status::Ok(), {},
       "Não se esqueça de reiniciar manualmente"},
      {"cancelled", {ui::kButtonYes, 2}, platform::Status::Ok(), platform::Status::Ok(), {},
       "Não se esqueça de reiniciar manualmente"},
      {"rebooted", {ui::kButtonYes, 1}, platform::Status::Ok(), platform::Status::Ok(),
       {"reinicia"}, "Salve os documentos abertos"},
      {"command", {ui::kButtonYes, 1}, platform::Status(5, "negado"), platform::Status::Ok(),
       {"reinicia", "shutdown"}, "Salve os documentos abertos"},
      {"failed", {ui::kButtonYes, 1}, platform::Status(5, "negado"),
       platform::Status(2, "sem shutdown"), {"reinicia", "shutdown"},
       "Não foi possível reiniciar automaticamente.|Código do erro: 2||"},
  };
  for (const auto& caso : casos) {
    NovoProcesso();
    // Each case gets its own scripted UI, machine and utility, so messages, service calls and
    // started processes start empty for every case.
    ui::ScriptedUi ui(clock_);
    platform::testing::TestEnv maquina{clock_};
    runtime::Utilitario util(glo_, maquina, ui);
    for (int r : caso.respostas) ui.QueueAnswer(r);
    // The restart asked of the system, then the command: each recorded,
    // answered as the case says, never done.
    maquina.services().reboot_result = caso.reinicia;
    // A shutdown command that is allowed to run answers 0. Otherwise it is refused with the case's
    // own status.
    if (caso.shutdown.ok()) {
      maquina.processes().answers["shutdown"] = [](const std::string&) { return 0; };
    } else {
      maquina.processes().refused["shutdown"] = caso.shutdown;
    }
    // first=1 takes a path where the missing pc= folder never brings up the folder dialog, as the
    // last check of each case confirms.
    linha_ = LeLinhaDeComando({"pc=" + fora, "first=1", "porig=" + sistema_});
    Inicializacao inicializacao(glo_, util, clock_, ui, linha_, aviso_subpasta_, etapas_);
    EXPECT_EQ(CodigoDeSaida(inicializacao.Executa()), 0) << caso.nome;
    std::vector<std::string> pedidos;
    for (const std::string& chamada : maquina.services().calls) {
      if (chamada == "reboot") pedidos.push_back("reinicia");
    }
    for (const std::string& iniciado : maquina.processes().started) {
      // A refused system restart falls back to this command. In the "failed" case the final
      // message shows the command's code, 2, not the restart's 5.
      if (iniciado == "shutdown -r now") pedidos.push_back("shutdown");
    }
    EXPECT_EQ(pedidos, caso.eventos) << caso.nome;
    // Whatever the answers, this first start runs none of the outside steps and exits with 0.
    EXPECT_TRUE(eventos_.empty()) << caso.nome;
    ASSERT_FALSE(ui.messages().empty()) << caso.nome;
    EXPECT_EQ(ui.messages()[0].text,
              "É necessário reiniciar o computador para concluir a instalação.||Reiniciar agora?");
    // No is the default button, so a dialog closed without a choice never restarts.
    EXPECT_EQ(ui.messages()[0].default_button, ui::kButtonNo);
    EXPECT_EQ(ui.messages().back().text.rfind(caso.ultima, 0), 0u)
        << caso.nome << ": " << ui.messages().back().text;
    for (const auto& m : ui.messages()) {
      EXPECT_EQ(m.text.find("não foi localizada"), std::string::npos) << caso.nome;
    }
  }
}

TEST_F(InicializacaoTest, DocumentParkedWhenQuittingIsDeliveredAtTheNextStart) {
  const std::string fora = tmp_ / "fora";
  const std::string documento = tmp_ / "document.xml";
  CriaArquivo(documento, "<nfeProc/>");
  ui_.QueueAnswer(4);  // Sair
  // A document given on a command line that ends in Sair is parked in the system folder's
  // tmp/needskyfetch, not lost.
  EXPECT_EQ(Executa({"pc=" + fora, documento}), 0);
  const std::string pendente = JoinPath(sistema_, "tmp/needskyfetch");
  EXPECT_EQ(LeArquivo(JoinPath(pendente, "document.xml")), "<nfeProc/>");
  ASSERT_EQ(Textos().size(), 2u);
  EXPECT_EQ(Textos()[1].rfind("O arquivo " + documento + "|foi armazenado em uma pasta "
                              "temporária do Merivault",
                              0),
            0u);
  // An extra file of no known kind shows that delivery drops it instead of copying it into the
  // base.
  CriaArquivo(JoinPath(pendente, "lixo.txt"));

  NovoProcesso();
  // The next start with a reachable base delivers the XML to memorizar and removes the whole
  // pending folder.
  EXPECT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_EQ(LeArquivo(JoinPath(base_, "memorizar/document.xml")), "<nfeProc/>");
  EXPECT_FALSE(PathExists(pendente));
  EXPECT_FALSE(PathExists(JoinPath(base_, "lixo.txt")));
}

TEST_F(InicializacaoTest, SubfolderWarningUntilTheUserSaysNotAgain) {
  // An older installation in the folder above, and this one inside it.
  const std::string superior = tmp_ / "antiga";
  sistema_ = JoinPath(superior, "nova");
  CriaPastas(JoinPath(superior, "dados/2019/12"));
  // Gives an older installation of 1500 + 500 = 2000 bytes of tables in a lowercase "dados", which
  // is the parent_bytes expected below.
  CriaArquivo(JoinPath(superior, "dados/ConfigG.tps"), std::string(1500, 'g'));
  CriaArquivo(JoinPath(superior, "dados/2019/12/NFe.tps"), std::string(500, 'n'));
  CriaPastas(JoinPath(sistema_, "Dados"));

  aviso_subpasta_.QueueChoice(SubfolderChoice::kStop);
  // kStop ends with 0 before any database is made in base_.
  EXPECT_EQ(Executa({"pc=" + base_}), 0);
  ASSERT_EQ(aviso_subpasta_.warnings().size(), 1u);
  const SubfolderWarning& aviso = aviso_subpasta_.warnings()[0];
  EXPECT_EQ(aviso.current_folder, sistema_);
  EXPECT_EQ(aviso.parent_folder, superior);
  EXPECT_EQ(aviso.parent_bytes, 2000u);
  EXPECT_GT(aviso.current_bytes, 0u);  // its own locator
  EXPECT_FALSE(PathExists(JoinPath(base_, "Dados/ConfigG.tps")));

  NovoProcesso();
  aviso_subpasta_.QueueChoice(SubfolderChoice::kContinue);
  EXPECT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_EQ(aviso_subpasta_.warnings().size(), 2u);

  NovoProcesso();
  // kDontWarn records the flag in the local ConfigIL.tps, which keeps the fourth run from warning.
  aviso_subpasta_.QueueChoice(SubfolderChoice::kDontWarn);
  EXPECT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_EQ(aviso_subpasta_.warnings().size(), 3u);
  EXPECT_EQ(platform::IniRead(JoinPath(glo_.PastaLocal, "ConfigIL.tps"), "Avisos",
                              "NaoAvisarMaisInstalacaoSubPasta"),
            "1");

  NovoProcesso();
  EXPECT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_EQ(aviso_subpasta_.warnings().size(), 3u);

  // Nobody to ask: no window.
  const std::string config_local = JoinPath(glo_.PastaLocal, "ConfigIL.tps");
  NovoProcesso();
  // With the flag file deleted, the warning would be due again, but without anyone to ask it is
  // skipped.
  ASSERT_TRUE(platform::RemoveFile(config_local, platform::DefaultFileSystem()).ok());
  ui_.set_can_ask(false);
  EXPECT_EQ(Executa({"pc=" + base_}), std::nullopt);
  EXPECT_EQ(aviso_subpasta_.warnings().size(), 3u);
}

}  // namespace
}  // namespace tabwarden

namespace tabwarden {
namespace {

// Only Quorvist clears the monitor's stop signals, and "inativo.mon" only
// while the monitor program is not installed.
TEST_F(InicializacaoTest, QuorvistClearsTheMonitorSignalsOfBothFolders) {
  // The third case shows that a lowercase name with a leading space still counts as Quorvist.
  // There, with no monitor installed, both signals go from both folders.
  const struct {
    const char* sistema;
    bool monitor_instalado;
    bool shutdown_fica;
    bool inativo_fica;
  } casos[] = {
      {"Tabwarden Files", false, true, true},
      {"Quorvist3", true, false, true},
      {" quorvist3", false, false, false},
  };
  for (const auto& caso : casos) {
    NovoProcesso();
    glo_.Sistema = caso.sistema;
    const std::string monitor = JoinPath(sistema_, "merimon.exe");
    // The monitor file is removed when absent from a case, so a file made for an earlier case does
    // not carry over.
    if (caso.monitor_instalado) CriaArquivo(monitor); else (void)platform::RemoveFile(monitor, platform::DefaultFileSystem());
    for (const std::string& pasta : {sistema_, base_}) {
      CriaPastas(JoinPath(pasta, "mon"));
      CriaArquivo(JoinPath(pasta, "mon/shutdown.mon"));
      CriaArquivo(JoinPath(pasta, "mon/inativo.mon"));
    }
    ASSERT_EQ(Executa({"pc=" + base_}), std::nullopt) << caso.sistema;
    for (const std::string& pasta : {sistema_, base_}) {
      EXPECT_EQ(PathExists(JoinPath(pasta, "mon/shutdown.mon")), caso.shutdown_fica)
          << caso.sistema << " " << pasta;
      EXPECT_EQ(PathExists(JoinPath(pasta, "mon/inativo.mon")), caso.inativo_fica)
          << caso.sistema << " " << pasta;
    }
  }
}

}  // namespace
}  // namespace tabwarden
