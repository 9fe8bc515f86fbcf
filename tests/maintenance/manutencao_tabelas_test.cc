// The maintenance window's run through the scripted view, on real folders,
// the real process semaphore and the real per-table step: the choices and
// what they enable, the folder order of each choice, the messages of an
// incomplete choice, cancelling, the general process held elsewhere, a stop
// from the monitor and the automatic run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/manutencao_tabelas.h"
#include "maintenance/manutencao_tabelas_textos.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "runtime/lancador.h"
#include "support/scripted_maintenance_view.h"
#include "support/smf_fixture.h"

namespace maintenance {
namespace {

// Default content for Tabela, so every test table that is given no content of its own holds this
// same short text.
constexpr const char* kIniciais = "ANTES";  // any content: tables the catalogue does not know

// One step of a script: done at the first yield at which quando holds.
struct Passo {
  // Only the current step's condition is checked; later steps wait until every earlier one has
  // fired, so a script runs strictly in order.
  std::function<bool()> quando;
  std::function<void()> faz;
};

// Splits only on "\r\n" pairs; a lone "\n" stays inside a line. An empty text gives no lines, and
// a closing "\r\n" adds no empty last line: for "a\r\nb\r\n", fim=1 gives "a" and inicio=3, then
// fim=4 gives "b" and inicio=6, which ends the loop.
std::vector<std::string> LinhasDoTexto(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio < texto.size()) {
    std::size_t fim = texto.find("\r\n", inicio);
    if (fim == std::string::npos) fim = texto.size();
    linhas.push_back(texto.substr(inicio, fim - inicio));
    // When no separator was found, fim is the text's size, so inicio moves past the end and the
    // loop stops.
    inicio = fim + 2;
  }
  return linhas;
}

class ManutencaoTabelasTest : public test_support::SmfTest {
 protected:
  // The environment variable is set for the whole test and removed again in the destructor, so it
  // does not reach later tests; the overwrite flag 1 replaces any earlier value.
  ManutencaoTabelasTest() {
    glo.PastaDados = dados;
    glo.Componentes["tpsfix.exe"] = TPSFIX_PROGRAMA;
    glo.Componentes["quorvist.exe"] = REGISTRA_LINHA;
    setenv("REGISTRA_LINHA_ARQUIVO", (pasta / "quorvist.txt").c_str(), 1);
  }
  ~ManutencaoTabelasTest() override { unsetenv("REGISTRA_LINHA_ARQUIVO"); }

  // Opens the window and plays the script; the window must close by
  // itself or by the script.
  void Abre(std::vector<Passo> passos, int automatico = 0) {
    // A new window is built on each call, so one test can open several windows in turn; all of
    // them share glo, util, clock, ui, view and etapa with the fixture, and the backup callback
    // only counts its calls in backups.
    janela = std::make_unique<ManutencaoTabelas>(glo, util, clock, ui, view, etapa,
                                                 [this] { ++backups; }, automatico);
    std::size_t proximo = 0;
    long voltas = 0;
    // The window's yields drive the script: each yield sleeps 200 microseconds, then runs at most
    // one step.
    ui.set_on_yield([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      // 500000 turns of at least 200 microseconds each is roughly 100 seconds; past that the test
      // aborts rather than hanging in a loop that never returns.
      if (++voltas > 500000) {
        ADD_FAILURE() << "the window never closed";
        std::abort();
      }
      // proximo moves on before faz runs, so a yield reached from inside faz sees the next step
      // and does not run this one again.
      if (proximo < passos.size() && passos[proximo].quando()) {
        const std::function<void()> faz = passos[proximo++].faz;
        faz();
      }
    });
    // Returns only once the window has closed. The hook is then cleared because it captures passos
    // and the counters by reference, and they go out of scope when Abre returns.
    janela->Abre();
    ui.set_on_yield(nullptr);
    // Each step must have fired: a step whose condition never held is reported even though the
    // window closed.
    EXPECT_EQ(proximo, passos.size()) << "steps of the script not reached";
    EXPECT_TRUE(view.closed());
  }

  static bool Sempre() { return true; }
  // These conditions read the view at each yield and use >=, so they still hold if the count has
  // already passed n.
  std::function<bool()> TerminouExecucoes(std::size_t n) {
    return [this, n] { return view.runs().size() >= n; };
  }
  std::function<bool()> TabelasFeitas(std::size_t n) {
    return [this, n] { return view.outcomes().size() >= n; };
  }
  // These steps use Sempre, so each one fires at the first yield after the step before it.
  Passo Fecha() {
    return {Sempre, [this] { janela->OnCloseButton(); }};
  }
  Passo Escolhe(EscolhaPastas escolha) {
    return {Sempre, [this, escolha] { janela->OnFoldersChosen(escolha); }};
  }
  Passo Executa() {
    return {Sempre, [this] { janela->OnRun(); }};
  }

  // A table file under the data folder (relativa "" is the folder itself).
  std::string Tabela(const std::string& relativa, const std::string& nome,
                     const std::string& conteudo = kIniciais) {
    // The folder is created first; if that fails, the EXPECT names the folder and the file is
    // still written.
    const std::string pasta_tabela = relativa.empty() ? dados : platform::JoinPath(dados, relativa);
    EXPECT_TRUE(util.CriaCaminho(pasta_tabela)) << pasta_tabela;
    const std::string caminho = platform::JoinPath(pasta_tabela, nome);
    Escreve(caminho, conteudo);
    return caminho;
  }

  // Table paths in the order the view received their outcomes, over every run since view was last
  // replaced.
  std::vector<std::string> Tratadas() const {
    std::vector<std::string> tabelas;
    for (const TableOutcome& resultado : view.outcomes()) tabelas.push_back(resultado.table);
    return tabelas;
  }

  // The "--- " lines of a log, without the mark.
  std::vector<std::string> TabelasDoLog(const std::string& nome_log) {
    std::vector<std::string> tabelas;
    std::string conteudo;
    (void)platform::ReadFile(util.CaminhoLog(util.RegistraLog(nome_log)), &conteudo);
    std::size_t posicao = 0;
    while ((posicao = conteudo.find(kInicioTabelaLog, posicao)) != std::string::npos) {
      posicao += std::string(kInicioTabelaLog).size();
      // When the last line has no line end, fim is npos and substr takes the rest of the text.
      const std::size_t fim = conteudo.find_first_of("\r\n", posicao);
      tabelas.push_back(conteudo.substr(posicao, fim - posicao));
    }
    return tabelas;
  }

  // The process table, which the run's own semaphore makes in the data
  // folder: a table like any other there.
  std::string ArqSmf() const { return dados + "/arqsmf.tps"; }
  // The tests treat this file as the sign that a run is under way: it exists during a run, with
  // the reason kMotivo, and is gone before and after one.
  std::string Inativo() const { return pasta / "mon/inativo.mon"; }
  // Data/auto_reindex of Process.tps in the data folder: the date number a clean automatic run
  // writes there, and "" when nothing was written.
  std::string AutoReindex() const {
    return platform::IniRead(platform::JoinPath(dados, "Process.tps"), "Data", "auto_reindex");
  }

  // lancador must be declared before etapa, because etapa is built from it and members are
  // initialised in declaration order.
  runtime::Lancador lancador{glo, util};
  ManutencaoTabela etapa{glo, util, clock, lancador, machine.env().files};
  ScriptedMaintenanceView view;
  // Replaced by each Abre and kept after it returns, so that tests can still read itens(),
  // running() and run_result().
  std::unique_ptr<ManutencaoTabelas> janela;
  int backups = 0;
};

TEST_F(ManutencaoTabelasTest, TheChoicesEnableTheirListsAndTheYearFillsTheMonths) {
  // The fake clock says 2026: 2006 is the oldest year offered.
  for (const char* ano : {"2005", "2006", "2019", "2021"}) {
    ASSERT_TRUE(util.CriaCaminho(dados + "/" + ano));
  }
  // The months are made out of order; the screen lists them sorted, as "03" then "11".
  ASSERT_TRUE(util.CriaCaminho(dados + "/2021/11"));
  ASSERT_TRUE(util.CriaCaminho(dados + "/2021/03"));
  ASSERT_TRUE(util.CriaCaminho(dados + "/2019/05"));

  struct Estado {
    EscolhaPastas escolha;
    bool ano, mes, tabela;
  };
  // Each row gives a choice and whether the year, month and table controls are enabled after it;
  // the rows run in order on one window, so kSelecione is checked against the state kTabela left.
  const Estado estados[] = {
      {EscolhaPastas::kAno, true, false, false},    {EscolhaPastas::kMes, true, true, false},
      {EscolhaPastas::kTabela, false, false, true},
      // "Selecione..." changes nothing.
      {EscolhaPastas::kSelecione, false, false, true},
      {EscolhaPastas::kApenasDados, false, false, false},
      {EscolhaPastas::kTodas, false, false, false},
  };
  std::vector<Passo> passos;
  // The first step checks the screen as it opens: type 0, all folders, years from 2006 on, only
  // configuration enabled, nothing of a run shown, and the close button labelled kCloseButton.
  passos.push_back({Sempre, [this] {
                      const MaintenanceScreen& inicial = view.screen();
                      EXPECT_EQ(inicial.type, 0);
                      EXPECT_EQ(inicial.folders, EscolhaPastas::kTodas);
                      EXPECT_EQ(inicial.years, (std::vector<std::string>{"2006", "2019", "2021"}));
                      EXPECT_FALSE(inicial.year_enabled);
                      EXPECT_FALSE(inicial.month_enabled);
                      EXPECT_FALSE(inicial.pick_table_enabled);
                      EXPECT_TRUE(inicial.configuration_enabled);
                      EXPECT_FALSE(inicial.processing_visible);
                      EXPECT_FALSE(inicial.progress_visible);
                      EXPECT_EQ(inicial.close_button, kCloseButton);
                    }});
  for (const Estado& estado : estados) {
    passos.push_back({Sempre, [this, estado] {
                        janela->OnFoldersChosen(estado.escolha);
                        SCOPED_TRACE(static_cast<int>(estado.escolha));
                        EXPECT_EQ(view.screen().year_enabled, estado.ano);
                        EXPECT_EQ(view.screen().month_enabled, estado.mes);
                        EXPECT_EQ(view.screen().pick_table_enabled, estado.tabela);
                      }});
  }
  passos.push_back({Sempre, [this] {
                      // The month is chosen before any year; 2021 has a folder "11", so the choice
                      // survives when the year fills the month list.
                      janela->OnMonthChosen("11");
                      janela->OnYearChosen("2021");
                      EXPECT_EQ(view.screen().months, (std::vector<std::string>{"03", "11"}));
                      EXPECT_EQ(view.screen().month, "11");
                      // A month the new year lacks is no longer chosen.
                      janela->OnYearChosen("2019");
                      EXPECT_EQ(view.screen().months, (std::vector<std::string>{"05"}));
                      EXPECT_EQ(view.screen().month, "");
                      janela->OnTypeChosen(1);
                      EXPECT_EQ(view.screen().type, 1);
                      // OnBackup only reaches the callback given to the window, which is why
                      // backups ends at 1.
                      janela->OnBackup();
                    }});
  passos.push_back(Fecha());
  Abre(passos);
  EXPECT_TRUE(view.visible());
  EXPECT_EQ(backups, 1);
  // Nothing was started, so no run is recorded.
  EXPECT_TRUE(view.runs().empty());
}

TEST_F(ManutencaoTabelasTest, EachFolderChoiceTreatsItsFoldersInItsOrder) {
  // A table in every folder, so that the order of the tables is the order
  // of the folders; two in the data folder, in name order.
  std::vector<std::string> todas = {Tabela("", "a.TPS"), ArqSmf(), Tabela("", "x.tps")};
  Tabela("", "notas.txt");
  std::vector<std::string> ano_2021 = {Tabela("2021", "x.tps")};
  // Months are made from 12 down to 1, which is the order all folders expects them in; month 7 has
  // no folder and simply does not appear.
  for (int mes = 12; mes >= 1; --mes) {
    if (mes == 7) continue;  // a month without its folder
    char nome[8];
    std::snprintf(nome, sizeof nome, "%02d", mes);
    todas.push_back(Tabela(std::string("2021/") + nome, "x.tps"));
  }
  // ano_2021 becomes the year folder's table followed by the months from 12 down to 01.
  for (auto t = todas.begin() + 3; t != todas.end(); ++t) ano_2021.push_back(*t);
  // The year folder's own table goes before its months: todas is now a.TPS, arqsmf, x.tps,
  // 2021/x.tps, 2021/12 ... 2021/01, and 2020 follows 2021.
  todas.insert(todas.begin() + 3, ano_2021.front());
  std::vector<std::string> ano_2020 = {Tabela("2020", "x.tps"), Tabela("2020/12", "x.tps"),
                                       Tabela("2020/01", "x.tps")};
  for (const std::string& t : ano_2020) todas.push_back(t);
  // One year runs its months upward.
  std::vector<std::string> um_ano = {ano_2021.front()};
  // rend() - 1 stands on the year folder's table, so the loop adds only the months, from 01 up to
  // 12.
  for (auto t = ano_2021.rbegin(); t != ano_2021.rend() - 1; ++t) um_ano.push_back(*t);

  struct Caso {
    EscolhaPastas escolha;
    std::string ano, mes;
    std::vector<std::string> tabelas;
  };
  const Caso casos[] = {
      {EscolhaPastas::kTodas, "", "", todas},
      {EscolhaPastas::kApenasDados, "", "", {todas[0], todas[1], todas[2]}},
      {EscolhaPastas::kAno, "2021", "", um_ano},
      {EscolhaPastas::kMes, "2020", "12", {ano_2020[1]}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(static_cast<int>(caso.escolha));
    // A fresh view per case, so outcomes and runs count only this case; the log is not reset,
    // which the final check relies on.
    view = ScriptedMaintenanceView();
    Abre({{Sempre,
           [&] {
             janela->OnFoldersChosen(caso.escolha);
             if (!caso.ano.empty()) janela->OnYearChosen(caso.ano);
             if (!caso.mes.empty()) janela->OnMonthChosen(caso.mes);
             janela->OnRun();
           }},
          {TerminouExecucoes(1), [&] { janela->OnCloseButton(); }}});
    EXPECT_EQ(Tratadas(), caso.tabelas);
    ASSERT_EQ(view.runs().size(), 1u);
    // Every table of these folders is expected to succeed.
    EXPECT_EQ(view.runs()[0].succeeded, static_cast<int>(caso.tabelas.size()));
    // Newest first.
    std::vector<std::string> linhas = LinhasDoTexto(view.screen().successes);
    ASSERT_EQ(linhas.size(), caso.tabelas.size());
    // successes lists the newest table first, so its first line starts with the last table treated
    // followed by " (".
    EXPECT_EQ(linhas.front().rfind(caso.tabelas.back() + " (", 0), 0u) << linhas.front();
    EXPECT_EQ(view.screen().processing, kPronto);
    // The progress bar's maximum is the number of tables the choice found.
    EXPECT_EQ(view.screen().progress_maximum, static_cast<int>(caso.tabelas.size()));
  }
  // The log has every run's tables in the order treated.
  std::vector<std::string> esperado;
  for (const Caso& caso : casos) esperado.insert(esperado.end(), caso.tabelas.begin(), caso.tabelas.end());
  // The log holds the four cases' tables one after another, in the order the cases ran.
  EXPECT_EQ(TabelasDoLog("Reindexar"), esperado);
}

TEST_F(ManutencaoTabelasTest, AnIncompleteChoiceTreatsNothingAndTheNextRunIsNotRefused) {
  const std::string tabela = Tabela("", "x.tps");
  ASSERT_TRUE(util.CriaCaminho(dados + "/2021/04"));
  struct Caso {
    std::function<void()> escolhe;
    std::string mensagem;
    bool beep;
  };
  const Caso casos[] = {
      {[&] { janela->OnFoldersChosen(EscolhaPastas::kSelecione); }, kSelecionePastas, true},
      {[&] { janela->OnFoldersChosen(EscolhaPastas::kAno); }, kSelecioneAno, true},
      {[&] { janela->OnFoldersChosen(EscolhaPastas::kMes); }, kSelecioneAno, true},
      {[&] {
         janela->OnFoldersChosen(EscolhaPastas::kMes);
         janela->OnYearChosen("2021");
       },
       kSelecioneMes, true},
      {[&] { janela->OnFoldersChosen(EscolhaPastas::kTabela); }, kSelecioneTabela, false},
      {[&] {
         janela->OnFoldersChosen(EscolhaPastas::kTabela);
         // The typed path ends in two spaces, and the expected message quotes it without them.
         janela->OnTableTyped(dados + "/nao existe.tps  ");
       },
       std::string("A tabela \"") + dados + "/nao existe.tps\" não foi encontrada.", false},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.mensagem);
    view = ScriptedMaintenanceView();
    // ui keeps its messages and beeps across cases, so the counts are taken before each one.
    const std::size_t mensagens = ui.messages().size();
    const int beeps = ui.beeps();
    Abre({{Sempre,
           [&] {
             caso.escolhe();
             janela->OnRun();
             ASSERT_EQ(ui.messages().size(), mensagens + 1);
             EXPECT_EQ(ui.messages().back().text, caso.mensagem);
             EXPECT_EQ(ui.messages().back().caption, "Atenção");
             EXPECT_EQ(ui.beeps(), beeps + (caso.beep ? 1 : 0));
             EXPECT_TRUE(view.outcomes().empty());
             // The refusal comes before the run takes hold: no inactive file is left behind.
             EXPECT_FALSE(platform::PathExists(Inativo()));
             // The semaphore was released: the next run takes it.
             janela->OnFoldersChosen(EscolhaPastas::kApenasDados);
             janela->OnRun();
             EXPECT_TRUE(janela->running());
           }},
          {TerminouExecucoes(1), [&] { janela->OnCloseButton(); }}});
    // Only the data folder is treated, so the 2021/04 folder adds nothing.
    EXPECT_EQ(Tratadas(), (std::vector<std::string>{ArqSmf(), tabela}));
    // The run that did start adds no message of its own.
    EXPECT_EQ(ui.messages().size(), mensagens + 1);
  }
}

TEST_F(ManutencaoTabelasTest, ChosenTableComesFromTheFileDialog) {
  const std::string tabela = Tabela("pasta com espaços", "Minha Tabela.tps");
  // The queued path is what the next file dialog returns.
  view.QueueTable(tabela);
  Abre({{Sempre,
         [&] {
           janela->OnFoldersChosen(EscolhaPastas::kTabela);
           janela->OnTableTyped(dados + "/antes.tps");
           janela->OnPickTable();
           // The dialog opened on the typed path.
           EXPECT_EQ(view.pickers(), std::vector<std::string>{dados + "/antes.tps"});
           EXPECT_EQ(view.screen().table, tabela);
           // A cancelled dialog keeps the table.
           janela->OnPickTable();
           EXPECT_EQ(view.screen().table, tabela);
           janela->OnRun();
         }},
        {TerminouExecucoes(1), [&] { janela->OnCloseButton(); }}});
  EXPECT_EQ(Tratadas(), std::vector<std::string>{tabela});
  // The item is named by its file name alone, spaces included.
  ASSERT_EQ(janela->itens().size(), 1u);
  EXPECT_EQ(janela->itens()[0].nome, "Minha Tabela.tps");
}

TEST_F(ManutencaoTabelasTest, CancelIsServedBetweenTablesAndCloseIsRefusedWhileRunning) {
  // Ten tables plus arqsmf.tps; in name order arqsmf.tps comes first, then t0, t1 and so on.
  for (int i = 0; i < 10; ++i) Tabela("", "t" + std::to_string(i) + ".tps");
  bool no_meio = false;
  // First run: a cancel after three outcomes (arqsmf, t0, t1). Second run: arqsmf is outcome four,
  // then a cancel while t0 is under way; no_meio keeps the first run's t0 from matching that last
  // condition.
  Abre({Escolhe(EscolhaPastas::kApenasDados), Executa(),
        {TabelasFeitas(1),
         [&] {
           // During a run a close request is refused and the close button reads kCancelButton.
           EXPECT_FALSE(janela->OnCloseRequest());
           EXPECT_TRUE(view.screen().progress_visible);
           EXPECT_TRUE(view.screen().processing_visible);
           EXPECT_FALSE(view.screen().configuration_enabled);
           EXPECT_EQ(view.screen().close_button, kCancelButton);
           EXPECT_TRUE(platform::PathExists(Inativo()));
           EXPECT_EQ(platform::IniRead(Inativo(), "Monitor", "motivo"), kMotivo);
         }},
        {TabelasFeitas(3), [&] { janela->OnCloseButton(); }},
        {TerminouExecucoes(1),
         [&] {
           // Pressed while the second table of the next run is treated.
           janela->OnRun();
         }},
        {[&] { return view.outcomes().size() == 4 && janela->running(); },
         [&] { no_meio = true; }},
        {[&] { return no_meio && view.screen().processing.find("t0.tps") != std::string::npos; },
         [&] { janela->OnCloseButton(); }},
        {TerminouExecucoes(2), [&] { EXPECT_TRUE(janela->OnCloseRequest()); }}});

  ASSERT_EQ(view.runs().size(), 2u);
  EXPECT_TRUE(view.runs()[0].interrupted);
  // The first run: three tables, then the mark at the end of the error text.
  EXPECT_EQ(view.outcomes().size(), 5u);
  const std::string interrompido = kInterrompido;
  EXPECT_EQ(view.runs()[0].errors, interrompido);
  // The second: the table under way was finished first.
  EXPECT_EQ(view.outcomes()[4].table, dados + "/t0.tps");
  EXPECT_EQ(LinhasDoTexto(view.screen().successes).size(), 2u);
  EXPECT_EQ(view.screen().errors, interrompido);
  EXPECT_FALSE(view.screen().progress_visible);
  EXPECT_EQ(view.screen().close_button, kCloseButton);
  EXPECT_EQ(view.screen().processing, kPronto);
  EXPECT_TRUE(view.screen().configuration_enabled);
  // The inactive file is removed when a run ends, cancelled or not.
  EXPECT_FALSE(platform::PathExists(Inativo()));
  EXPECT_TRUE(Linhas().empty());
}

TEST_F(ManutencaoTabelasTest, AStopFromTheMonitorHeadsTheErrorsAndEndsTheRun) {
  for (int i = 0; i < 6; ++i) Tabela("", "t" + std::to_string(i) + ".tps");
  Abre({Escolhe(EscolhaPastas::kApenasDados), Executa(),
        {TabelasFeitas(2), [&] { Escreve(pasta / "mon/shutdown.mon", "[Monitor]\r\n"); }},
        {TerminouExecucoes(1), [&] { janela->OnCloseButton(); }}});
  EXPECT_EQ(view.outcomes().size(), 2u);
  ASSERT_EQ(view.runs().size(), 1u);
  EXPECT_TRUE(view.runs()[0].interrupted);
  const std::vector<std::string> erros = LinhasDoTexto(view.screen().errors);
  ASSERT_EQ(erros.size(), 1u);
  // The one error line gives the monitor's stop as the reason.
  EXPECT_NE(erros[0].find("desligado"), std::string::npos) << erros[0];
}

TEST_F(ManutencaoTabelasTest, TheGeneralProcessHeldElsewhereRefusesTheRun) {
  Tabela("", "x.tps");
  // Another holder of the general process, taken before the window opens, so the window's run
  // cannot take it.
  auto outro = Processo("Geral", "Instalação de nova versão");
  ASSERT_TRUE(outro->Inicializa()) << outro->Erro();
  Abre({Escolhe(EscolhaPastas::kApenasDados), Executa(), Fecha()});
  EXPECT_TRUE(view.outcomes().empty());
  ASSERT_EQ(ui.messages().size(), 1u);
  EXPECT_EQ(ui.messages()[0].caption, "Erro");
  EXPECT_FALSE(ui.messages()[0].text.empty());

  // A refused manual run shows one "Erro" message and writes no status line.
  EXPECT_EQ(janela->run_result(), RunResult::kNotStarted);
  EXPECT_TRUE(ui.statuses().empty());

  // Automatic: no message, the window closes by itself; a line says why
  // and who holds the database (description, user and computer).
  view = ScriptedMaintenanceView();
  Abre({}, 1);
  EXPECT_TRUE(view.outcomes().empty());
  // The count stays at 1 from the manual case: the automatic run adds no message.
  EXPECT_EQ(ui.messages().size(), 1u);
  // A run that never started writes no date mark.
  EXPECT_EQ(AutoReindex(), "");
  EXPECT_EQ(janela->run_result(), RunResult::kNotStarted);
  ASSERT_EQ(ui.statuses().size(), 1u);
  EXPECT_EQ(ui.statuses()[0].rfind(std::string(kNaoIniciada) + "Existe(m) 1 processo(s)", 0), 0u)
      << ui.statuses()[0];
  // The holder's description appears in lower case, followed by user, computer and start time.
  EXPECT_NE(ui.statuses()[0].find(" (em uso por: instalação de nova versão por ANA em PC-01 desde "),
            std::string::npos)
      << ui.statuses()[0];
  // Released, so the next part is refused only by the shutdown file.
  outro->Finaliza();

  // A shutdown asked by the monitor: the line gives the monitor's reason.
  Escreve(pasta / "mon/shutdown.mon", "[Monitor]\r\n");
  view = ScriptedMaintenanceView();
  Abre({}, 1);
  EXPECT_TRUE(view.outcomes().empty());
  EXPECT_EQ(janela->run_result(), RunResult::kNotStarted);
  // ui keeps its status lines, so this second refusal is the second line.
  ASSERT_EQ(ui.statuses().size(), 2u);
  EXPECT_EQ(ui.statuses()[1].rfind(kNaoIniciada, 0), 0u) << ui.statuses()[1];
  EXPECT_NE(ui.statuses()[1].find("desligado"), std::string::npos) << ui.statuses()[1];
}

TEST_F(ManutencaoTabelasTest, AnAutomaticRunReindexesEverythingUnseenAndMarksTheDayOnlyWithoutErrors) {
  Tabela("", "x.tps");
  Tabela("2025/03", "y.tps");
  Abre({}, 1);
  EXPECT_FALSE(view.visible());
  // An automatic run takes every folder, including year 2025's month folder.
  EXPECT_EQ(Tratadas(),
            (std::vector<std::string>{ArqSmf(), dados + "/x.tps", dados + "/2025/03/y.tps"}));
  EXPECT_TRUE(ui.messages().empty());
  EXPECT_TRUE(ui.statuses().empty());
  EXPECT_EQ(janela->run_result(), RunResult::kClean);
  // A clean automatic run writes today's number as the mark.
  EXPECT_EQ(AutoReindex(), std::to_string(test_support::Hoje()));
  EXPECT_FALSE(platform::PathExists(Inativo()));

  // A table of the catalogue that is only garbage fails: no mark.
  ASSERT_TRUE(platform::RemoveFile(platform::JoinPath(dados, "Process.tps"), platform::DefaultFileSystem()).ok());
  // NFe.tps is a name the catalogue knows, with content that cannot be such a table, so its
  // treatment fails.
  Tabela("2025/03", "NFe.tps", std::string(9000, '\x5a'));
  view = ScriptedMaintenanceView();
  Abre({}, 1);
  ASSERT_EQ(view.runs().size(), 1u);
  EXPECT_EQ(view.runs()[0].failed, 1);
  EXPECT_EQ(janela->run_result(), RunResult::kFailures);
  EXPECT_EQ(AutoReindex(), "");
  // An automatic run must show no message at all; any that appears is reported.
  for (const auto& m : ui.messages()) ADD_FAILURE() << m.caption << ": " << m.text;
}

TEST_F(ManutencaoTabelasTest, TablesFollowOneAnotherWithoutTheWindowIdlingBetweenThem) {
  // On the fake clock only the window's own waits make time pass: a pause
  // per table (a timer tick) would show as that much time.
  for (int i = 0; i < 20; ++i) Tabela("", "t" + std::to_string(i) + ".tps");
  // The same check in both modes: automatic first, then manual on the same tables.
  for (const int automatico : {1, 0}) {
    view = ScriptedMaintenanceView();
    const std::int64_t antes = clock.paused_ms();
    if (automatico != 0) {
      Abre({}, 1);
    } else {
      Abre({Escolhe(EscolhaPastas::kApenasDados), Executa(),
            {TerminouExecucoes(1), [&] { janela->OnCloseButton(); }}});
    }
    ASSERT_EQ(view.runs().size(), 1u) << automatico;
    // The process table and, after the first run, its process dates file too.
    EXPECT_GE(view.outcomes().size(), 21u) << automatico;
    // The fake clock moves only when the window itself waits; less than 100 ms over more than
    // twenty tables rules out a pause between them.
    EXPECT_LT(clock.paused_ms() - antes, 100) << automatico;
  }
}

TEST_F(ManutencaoTabelasTest, WithoutTheTableToolTheWindowSaysSoAndCloses) {
  Tabela("", "x.tps");
  // Two cases: no path for the tool, and a path the test never creates.
  for (const std::string& tpsfix : {std::string(""), pasta / "sistema/TPSFIX.EXE"}) {
    glo.Componentes["tpsfix.exe"] = tpsfix;
    view = ScriptedMaintenanceView();
    const std::size_t mensagens = ui.messages().size();
    // The manual window shows kTpsfixAusente and closes by itself, so the script is empty.
    Abre({});
    ASSERT_EQ(ui.messages().size(), mensagens + 1);
    EXPECT_EQ(ui.messages().back().text, kTpsfixAusente);
    EXPECT_EQ(ui.messages().back().caption, "Atenção");
    view = ScriptedMaintenanceView();
    const std::size_t linhas = ui.statuses().size();
    Abre({}, 1);
    // The automatic window adds no message; it writes one status line with the same explanation
    // after kNaoIniciada.
    EXPECT_EQ(ui.messages().size(), mensagens + 1);
    EXPECT_TRUE(view.outcomes().empty());
    EXPECT_EQ(janela->run_result(), RunResult::kNotStarted);
    ASSERT_EQ(ui.statuses().size(), linhas + 1);
    EXPECT_EQ(ui.statuses().back(),
              std::string(kNaoIniciada) +
                  "O componente TPSFIX.EXE não foi localizado na pasta do sistema. Sem ele não é "
                  "possível executar a manutenção das tabelas. A reinstalação desse sistema deve "
                  "resolver o problema.");
  }
}

TEST_F(ManutencaoTabelasTest, BadInputEndsInALineOfTheErrorsAndTheRunGoesOn) {
  // A folder named like a table, a month folder that vanishes while the run
  // goes on, garbage under a catalogue name; a last table that is fine.
  ASSERT_TRUE(util.CriaCaminho(dados + "/Pasta.tps"));
  // Months run downward when all folders are chosen, so 05 comes before 04 and z.tps in 01 comes
  // last.
  const std::string some = Tabela("2026/05", "NFe.tps", std::string(5000, 'x'));
  const std::string lixo = Tabela("2026/04", "CTe.tps", std::string(9000, '\x33'));
  const std::string boa = Tabela("2026/01", "z.tps");
  const std::string lixo_antes = Le(lixo);
  Abre({Escolhe(EscolhaPastas::kTodas), Executa(),
        {TabelasFeitas(1),
         [&] { EXPECT_GT(std::filesystem::remove_all(dados + "/2026/05"), 0u); }},
        {TerminouExecucoes(1), [&] { janela->OnCloseButton(); }}});

  ASSERT_EQ(view.runs().size(), 1u);
  EXPECT_FALSE(view.runs()[0].interrupted);
  const std::vector<std::string> erros = LinhasDoTexto(view.screen().errors);
  // Exactly three error lines, and the run was not interrupted: each bad input costs only its own
  // line.
  ASSERT_EQ(erros.size(), 3u) << view.screen().errors;
  // Newest first: the garbage, the vanished table, the folder.
  EXPECT_EQ(erros[0].rfind(lixo + ": ", 0), 0u) << erros[0];
  EXPECT_EQ(erros[1].rfind(some + ": (1) Erro ao abrir a tabela: ", 0), 0u) << erros[1];
  EXPECT_EQ(erros[2].rfind(dados + "/Pasta.tps: " + kPastaComNomeDeTabela, 0), 0u) << erros[2];
  // The run went on to the last table; the garbage is kept as it was, or
  // under a saved name beside its replacement.
  EXPECT_EQ(view.outcomes().back().table, boa);
  EXPECT_TRUE(view.outcomes().back().ok);
  // The garbage file either keeps its content or that content is found under a ".001" name beside
  // it.
  EXPECT_TRUE(Le(lixo) == lixo_antes || Le(lixo + ".001") == lixo_antes);
  EXPECT_TRUE(platform::IsDirectory(dados + "/Pasta.tps"));
}

}  // namespace
}  // namespace maintenance
