// Registering a process: validation, the row and crash marker it leaves,
// refusals by the general process and by a twin, waiting in the wait window,
// the general process stopping others, the monitor check, abandoned rows and
// a damaged table.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "coordination/smf.h"
#include "support/smf_fixture.h"

namespace coordination {
namespace {

using namespace test_support;

using platform::IniRead;
using platform::PathExists;
using platform::TimeValue;
using test_support::Hoje;
using test_support::Agora;
using test_support::Linha;

// Tail of the refusal text when one live row blocks the process; the tests append it to the text
// that names that row.
constexpr char kAguardarEle[] =
    ". É necessário aguardar que ele seja encerrado antes de executar essa função do sistema";
// Tail of the refusal a general process gets when rows remain; the tests put 'Existe(m) ' and the
// count of remaining rows in front of it.
constexpr char kExistemFim[] =
    " processo(s) iniciado(s). É necessário aguardar que os mesmos sejam encerrados antes de "
    "executar essa função do sistema";

// Processo builds an Smf from name, description, pode_interromper, espera_abrir and time-out, in
// that order, as the named arguments used elsewhere in this file show.
class SmfInicializaTest : public test_support::SmfTest {};

// Registration lower-cases the name and turns its space into an underscore. It also trims and
// lower-cases the description, so '  Importação de NOTAS ' becomes 'importação de notas'. The row
// gets the time-out, the interrupt flag and a user text; the crash marker repeats the attributes
// under six keys of section Crash.
TEST_F(SmfInicializaTest, RegistersWithItsRowAndCrashMarkerAndFinalizaRemovesBoth) {
  auto smf = Processo("Importa Notas", "  Importação de NOTAS ", 1, 0, 7);
  ASSERT_TRUE(smf->Inicializa()) << smf->Erro();
  // Registrado becomes true only after a successful Inicializa, and Erro stays empty.
  EXPECT_TRUE(smf->Registrado());
  EXPECT_EQ(smf->Erro(), "");

  const auto linhas = Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].semaforo, "importa_notas");
  // Date and time come from the fixture clock, which the tests set, so they can be compared
  // exactly.
  EXPECT_EQ(linhas[0].data, Hoje());
  EXPECT_EQ(linhas[0].hora, Agora());
  EXPECT_EQ(linhas[0].obs, "importação de notas");
  // The user text joins user, computer and the registration's own date and time as read from the
  // fixture clock.
  EXPECT_EQ(linhas[0].usuario, "ANA em PC-01 desde 11/12/2026 às 10:20:30");
  EXPECT_EQ(linhas[0].timeout, 7);
  EXPECT_EQ(linhas[0].pode_interromper, 1);

  // The marker: configuration folder + "/tmp/crash/" + date_time_random.log.
  ASSERT_EQ(Crash().size(), 1u);
  // ArquivoCrash gives the full marker path while registered and an empty string once Finaliza has
  // run.
  const std::string marcador = smf->ArquivoCrash();
  EXPECT_EQ(marcador, pasta / ("tmp/crash/" + Crash()[0]));
  // The marker name starts with the clock's date and time, so a fixed clock makes this prefix
  // predictable; the rest of the name varies.
  EXPECT_TRUE(Crash()[0].starts_with("2026-12-11_10-20-30_")) << Crash()[0];
  // The keys are compared as a list, so their order in the marker file is checked as well as their
  // presence.
  EXPECT_EQ(platform::IniKeys(marcador, "Crash"),
            (std::vector<std::string>{"Descricao", "Nome", "Pasta", "TimeOut", "PodeInterromper",
                                      "EsperaAbrir"}));
  EXPECT_EQ(IniRead(marcador, "Crash", "Descricao"), "importação de notas");
  EXPECT_EQ(IniRead(marcador, "Crash", "Nome"), "importa_notas");
  // Pasta records the data folder given to PastaSemaforo, not the configuration folder where the
  // marker itself lives.
  EXPECT_EQ(IniRead(marcador, "Crash", "Pasta"), dados);
  EXPECT_EQ(IniRead(marcador, "Crash", "TimeOut"), "7");
  EXPECT_EQ(IniRead(marcador, "Crash", "PodeInterromper"), "1");
  EXPECT_EQ(IniRead(marcador, "Crash", "EsperaAbrir"), "0");
  EXPECT_FALSE(PathExists(pasta / "mon/inativo.mon"));  // only the general process writes it

  // Finaliza deletes both the row and the marker and clears Registrado.
  smf->Finaliza();
  EXPECT_TRUE(Linhas().empty());
  EXPECT_TRUE(Crash().empty());
  EXPECT_EQ(smf->ArquivoCrash(), "");
  EXPECT_FALSE(smf->Registrado());
  smf->Finaliza();  // again: nothing left to do, nothing breaks
}

// Each case names the first check that fails. The two folder cases with an empty name and
// description still report the folder, so the folder is checked before name and description.
TEST_F(SmfInicializaTest, ValidationInOrderAndARefusedObjectRefusesAgain) {
  // Two path parts of 1000 letters each push the folder past the 2000-character limit; the fixture
  // folder in front varies, so the expected text computes the length.
  const std::string longa = pasta / (std::string(1000, 'a') + "/" + std::string(1000, 'b'));
  const struct {
    const char* caso;
    std::string pasta;  // "-": never set
    std::string nome;
    std::string descricao;
    std::string erro;
  } casos[] = {
      {"sem pasta", "-", "p", "d", "O atributo [PastaSemaforo] não está definido"},
      // Never cut to a folder it is not.
      {"pasta longa demais", longa, "", "",
       "O atributo [PastaSemaforo] passa de 2000 caracteres (a pasta tem " +
           std::to_string(longa.size()) + ")"},
      {"pasta ausente", pasta / "nao/existe", "", "",
       "A pasta [" + (pasta / "nao/existe") + "] não existe ou não pode ser acessada"},
      {"pasta é arquivo", pasta / "arquivo", "p", "d",
       "A pasta [" + (pasta / "arquivo") + "] não existe ou não pode ser acessada"},
      {"sem nome", dados, "  ", "d", "O atributo [NomeSemaforo] não está definido"},
      {"sem descrição", dados, "p", "   ", "O atributo [DescricaoSemaforo] não está definido"},
      {"nome com quebra de linha", dados, "um\nprocesso", "d",
       "O atributo [NomeSemaforo] contém caracteres inválidos (separadores de pasta ou de linha)"},
      {"nome com separador", dados, "../fora", "d",
       "O atributo [NomeSemaforo] contém caracteres inválidos (separadores de pasta ou de linha)"},
  };
  // A plain file at this path makes the 'pasta é arquivo' case fail with the same text as a
  // missing folder.
  Escreve(pasta / "arquivo", "x");
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    // A fresh object for each case, so one case's refusal cannot carry over into the next.
    Smf smf(glo, util, clock, ui);
    // The '-' value skips PastaSemaforo entirely, which reaches the unset-folder check.
    if (caso.pasta != "-") smf.PastaSemaforo(caso.pasta);
    smf.NomeSemaforo(caso.nome);
    smf.DescricaoSemaforo(caso.descricao);
    // Names and descriptions made only of spaces count as undefined, and path or line separators
    // in the name are rejected.
    EXPECT_FALSE(smf.Inicializa());
    EXPECT_EQ(smf.Erro(), caso.erro);
    // Fixed attributes do not help: the object keeps refusing.
    smf.PastaSemaforo(dados);
    smf.NomeSemaforo("p");
    smf.DescricaoSemaforo("d");
    EXPECT_FALSE(smf.Inicializa());
    EXPECT_EQ(smf.Erro(), caso.erro);
  }
  // No refused case creates the table, because validation fails before the data folder is touched.
  EXPECT_FALSE(PathExists(dados + "/arqsmf.tps"));
}

// A zero time-out makes no registration attempt. Inicializa returns false while Erro stays empty
// and no row is written.
TEST_F(SmfInicializaTest, ZeroTimeOutMakesNoAttemptAndLeavesNoError) {
  auto smf = Processo("p", "d", 0, 0, /*timeout=*/0);
  EXPECT_FALSE(smf->Inicializa());
  EXPECT_EQ(smf->Erro(), "");
  EXPECT_TRUE(Linhas().empty());
}

// SolicitaParada writes p.sto into the data folder. Registration deletes it, so the heartbeat
// below does not read it as a stop order and Atualiza returns true.
TEST_F(SmfInicializaTest, LeftoverStopRequestIsDeletedBeforeTheRowIsAdded) {
  auto smf = Processo("p", "d");
  smf->SolicitaParada("de uma execução anterior", "p");
  ASSERT_TRUE(smf->Inicializa());
  EXPECT_FALSE(PathExists(dados + "/p.sto"));
  EXPECT_TRUE(smf->Atualiza()) << smf->Erro();
}

// A live row named geral blocks every other process at once: no pause, no wait window and no row
// of its own.
TEST_F(SmfInicializaTest, RunningGeneralProcessRefusesOthersAtOnceWithoutWaiting) {
  InsereLinha(Viva("geral"));
  auto smf = Processo("p", "d");
  EXPECT_FALSE(smf->Inicializa());
  EXPECT_EQ(smf->Erro(), "Um processo geral está sendo executado por JOAO em PC-02 desde "
                         "11/12/2026 às 10:00:00" + std::string(kAguardarEle));
  // SemaforosFechados lists each blocking row as its name, its obs and its user text.
  EXPECT_EQ(smf->SemaforosFechados(), "geral obs por JOAO em PC-02 desde 11/12/2026 às 10:00:00");
  // paused_ms counts only the test clock's pauses, so zero shows that no retry happened.
  EXPECT_EQ(clock.paused_ms(), 0);
  EXPECT_EQ(ui.wait_windows_opened(), 0);
  EXPECT_EQ(Nomes(), std::vector<std::string>{"geral"});
}

// 'IMPORTA' lower-cases to 'importa', the name of a live row, so the process is a twin. A twin is
// refused at once even though espera_abrir is 1.
TEST_F(SmfInicializaTest, TwinIsRefusedAtOnceEvenWhenItWouldWait) {
  InsereLinha(Viva("importa"));
  auto smf = Processo("IMPORTA", "d", 0, /*espera_abrir=*/1);
  EXPECT_FALSE(smf->Inicializa());
  EXPECT_EQ(smf->Erro(), "Um processo semelhante está sendo executado por JOAO em PC-02 desde "
                         "11/12/2026 às 10:00:00" + std::string(kAguardarEle));
  EXPECT_EQ(clock.paused_ms(), 0);
  EXPECT_EQ(ui.wait_windows_opened(), 0);
}

// With espera_abrir set and no 'manual' parameter, the wait window stays hidden and the process
// retries until its 2-minute time-out is spent.
TEST_F(SmfInicializaTest, WaitingProcessTriesForTimeOutMinutesInAHiddenWindow) {
  InsereLinha(Viva("geral"));
  auto smf = Processo("p", "d", 0, /*espera_abrir=*/1, /*timeout=*/2);
  int marcadores_durante = 0;
  // The yield hook runs while the process waits, so it can count the crash markers while the
  // window is open.
  ui.set_on_yield([&] {
    if (ui.wait_window_open()) marcadores_durante = static_cast<int>(Crash().size());
  });
  EXPECT_FALSE(smf->Inicializa());
  EXPECT_TRUE(smf->Erro().starts_with("Um processo geral está sendo executado por "));
  // 2 minutes x 60 / 3 = 40 attempts of about 3 seconds.
  EXPECT_GE(clock.paused_ms(), 40 * 3000);
  // The upper bound allows at most 100 ms of extra pause per attempt beyond the 3 seconds.
  EXPECT_LT(clock.paused_ms(), 40 * 3000 + 40 * 100);
  EXPECT_EQ(ui.wait_windows_opened(), 1);
  EXPECT_EQ(marcadores_durante, 1);  // the window's crash marker while it was open
  EXPECT_FALSE(ui.wait_window_open());
  // Once Inicializa returns false, neither the window's marker nor any other marker is left.
  EXPECT_TRUE(Crash().empty());
}

// The importa row does not block importa_2, because only an identical lower-cased name is a twin.
// Once geral goes at 10 seconds, the next attempt, about 3 seconds later, registers.
TEST_F(SmfInicializaTest, WaitingProcessStartsOnceTheBlockerLeaves) {
  InsereLinha(Viva("importa"));
  InsereLinha(Viva("geral"));
  auto smf = Processo("importa_2", "d", 0, /*espera_abrir=*/1);
  bool saiu = false;
  ui.set_on_yield([&] {
    // The saiu flag removes geral only once, at the first yield at or after 10 seconds of pause.
    if (clock.paused_ms() >= 10000 && !saiu) {
      saiu = true;
      RemoveLinha("geral");
    }
  });
  ASSERT_TRUE(smf->Inicializa()) << smf->Erro();
  // The new row is added after the row that stayed.
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"importa", "importa_2"}));
  EXPECT_LT(clock.paused_ms(), 20000);
  EXPECT_FALSE(ui.wait_window_open());
}

// Parametros 'manual=1' makes the wait window visible, with the blockers' text and a stop button.
TEST_F(SmfInicializaTest, VisibleWindowShowsTheBlockersAndItsButtonStopsWaiting) {
  glo.Parametros = "manual=1";
  InsereLinha(Viva("geral"));
  auto smf = Processo("p", "d", 0, /*espera_abrir=*/1);
  std::string mostrado;
  ui.set_on_yield([&] {
    // The button is pressed at the first yield from 4 seconds on. The process then stops before
    // another full 3-second attempt ends, hence the 7-second bound.
    if (ui.wait_window_open() && clock.paused_ms() >= 4000) {
      mostrado = ui.wait_window_text();
      ui.PressWaitStop();
    }
  });
  EXPECT_FALSE(smf->Inicializa());
  EXPECT_TRUE(smf->Erro().starts_with("Um processo geral está sendo executado por "));
  // The window shows the same listing that SemaforosFechados returns.
  EXPECT_EQ(mostrado, "geral obs por JOAO em PC-02 desde 11/12/2026 às 10:00:00");
  EXPECT_LT(clock.paused_ms(), 7000);
  EXPECT_EQ(ui.wait_windows_opened(), 1);
  EXPECT_FALSE(ui.wait_window_open());
}

// Geral builds the general process: name 'Geral', interruptible, no waiting, time-out 3.
class SmfGeralTest : public test_support::SmfTest {
 protected:
  std::unique_ptr<Smf> Geral() { return Processo("Geral", "Manutenção das Tabelas", 1, 0, 3); }
};

// With no other rows, geral registers and writes mon/inativo.mon in the configuration folder. Its
// Motivo is 'Executando ' followed by the lower-cased description, and Computador is this
// computer.
TEST_F(SmfGeralTest, EmptyTableRegistersAndSignalsTheDatabaseAsReserved) {
  auto geral = Geral();
  ASSERT_TRUE(geral->Inicializa()) << geral->Erro();
  const std::string inativo = pasta / "mon/inativo.mon";
  EXPECT_EQ(IniRead(inativo, "Monitor", "Motivo"), "Executando manutenção das tabelas");
  EXPECT_EQ(IniRead(inativo, "Monitor", "Computador"), "PC-01");
  EXPECT_EQ(IniRead(inativo, "Monitor", "Manual"), "0");
  // Its own signal does not stop it.
  EXPECT_TRUE(geral->Atualiza()) << geral->Erro();
  // Others are stopped by it: the row and the signal.
  auto outro = Processo("p", "d");
  // The other process is refused with the monitor signal rather than the geral row, and the error
  // quotes the signal's Motivo.
  EXPECT_FALSE(outro->Inicializa());
  EXPECT_EQ(outro->Erro(), "Erro smf.Inicializa: Monitor geral entrou em modo inativo (FATAL). "
                           "Motivo: Executando manutenção das tabelas");

  // Finaliza of the general process also deletes the signal file, along with its row and its
  // marker.
  geral->Finaliza();
  EXPECT_FALSE(PathExists(inativo));
  EXPECT_TRUE(Linhas().empty());
  EXPECT_TRUE(Crash().empty());
}

// While the table is held exclusively, Finaliza cannot delete the row. The signal, the stop
// request file and the marker still go, and Erro stays empty.
TEST_F(SmfGeralTest, UnregisteringWithTheTableHeldElsewhereStillFreesTheDatabase) {
  auto geral = Geral();
  ASSERT_TRUE(geral->Inicializa()) << geral->Erro();
  // Leaves a geral.sto behind so the test can show that Finaliza deletes it even with the table
  // held.
  geral->SolicitaParada("x", "geral");
  {
    // The exclusive open lasts only for this block, which covers the Finaliza call.
    tables::Table exclusiva;
    exclusiva.Point(dictionary::DeclaracaoArqSmf(), Tabela());
    ASSERT_TRUE(exclusiva.Open(tables::OpenMode::kExclusive));
    geral->Finaliza();
  }
  EXPECT_FALSE(PathExists(pasta / "mon/inativo.mon"));
  EXPECT_FALSE(PathExists(dados + "/geral.sto"));
  EXPECT_TRUE(Crash().empty());
  EXPECT_EQ(geral->Erro(), "");  // unregistering reports nothing
  // The row stays until it counts as abandoned.
  EXPECT_EQ(Nomes(), std::vector<std::string>{"geral"});
}

// Three interruptible processes register first. The general process then writes a stop request for
// each one and waits while they end.
TEST_F(SmfGeralTest, InterruptibleProcessesAreAskedToStopAndTheGeneralProcessStarts) {
  std::vector<std::unique_ptr<Smf>> outros;
  for (const char* nome : {"importa", "exporta", "envia"}) {
    outros.push_back(Processo(nome, std::string("tarefa ") + nome, /*pode_interromper=*/1));
    ASSERT_TRUE(outros.back()->Inicializa()) << outros.back()->Erro();
  }
  std::vector<std::string> motivos;
  bool dentro = false;  // their heartbeats yield too
  // Each of them sees its request on its next heartbeat, a little later.
  ui.set_on_yield([&] {
    // No process reacts before 1.5 seconds, so the general process has to wait for them. The
    // dentro flag stops the hook from running again inside the Atualiza and Finaliza calls it
    // makes.
    if (clock.paused_ms() < 1500 || dentro) return;
    dentro = true;
    for (auto& outro : outros) {
      // A process that finds its request gets false from Atualiza, with the stop reason in Erro,
      // and then unregisters.
      if (outro->Registrado() && !outro->Atualiza()) {
        motivos.push_back(outro->Erro());
        outro->Finaliza();
      }
    }
    dentro = false;
  });
  auto geral = Geral();
  ASSERT_TRUE(geral->Inicializa()) << geral->Erro();
  // This stays well under the 10-second allowance because all three stop at the first hook call
  // after 1.5 seconds.
  EXPECT_LT(clock.paused_ms(), 10000);
  ASSERT_EQ(motivos.size(), 3u);
  // The reason joins the user-stop text with the general process's lower-cased description.
  for (const auto& motivo : motivos) {
    EXPECT_EQ(motivo, "Processo interrompido pelo usuário. Interrompido por um processo geral: "
                      "manutenção das tabelas");
  }
  EXPECT_EQ(Nomes(), std::vector<std::string>{"geral"});
  EXPECT_TRUE(Nomes(dados, "*.sto").empty());  // each one took its request away
}

// Both rows are interruptible, so geral asks them to stop and allows 10 seconds. Exporta's row
// goes at 2 seconds while importa's stays, so the refusal counts one row.
TEST_F(SmfGeralTest, ProcessesThatDoNotStopWithinTenSecondsKeepTheGeneralProcessOut) {
  InsereLinha(Viva("importa", 1));
  InsereLinha(Viva("exporta", 1));
  bool terminou = false;
  ui.set_on_yield([&] {
    // One of them ends; the other hangs.
    if (clock.paused_ms() >= 2000 && !terminou) {
      terminou = true;
      // RemoveLinha deletes only the row, not exporta.sto, which is why both request files remain.
      RemoveLinha("exporta");
    }
  });
  auto geral = Geral();
  EXPECT_FALSE(geral->Inicializa());
  EXPECT_EQ(geral->Erro(), "Existe(m) 1" + std::string(kExistemFim));
  // Together the bounds show that geral waits the full 10 seconds, and at most one second more,
  // before it gives up.
  EXPECT_GE(clock.paused_ms(), 10000);
  EXPECT_LT(clock.paused_ms(), 11000);
  EXPECT_EQ(Nomes(dados, "*.sto"), (std::vector<std::string>{"exporta.sto", "importa.sto"}));
  // The listing joins rows with CRLF and puts exporta before importa, although importa was
  // inserted first. It still names exporta, whose row was removed during the wait.
  EXPECT_EQ(geral->SemaforosFechados(),
            "exporta obs por JOAO em PC-02 desde 11/12/2026 às 10:00:00\r\n"
            "importa obs por JOAO em PC-02 desde 11/12/2026 às 10:00:00");
}

// A single row that cannot be interrupted, or another live general row, refuses geral at once. No
// stop requests are written, no pause happens, and the count covers every row, interruptible or
// not.
TEST_F(SmfGeralTest, AnyProcessThatCannotBeStoppedRefusesWithoutStopRequests) {
  const struct {
    const char* caso;
    std::vector<Linha> linhas;
  } casos[] = {
      {"um não interrompível", {Viva("importa", 1), Viva("exporta", 1), Viva("backup", 0)}},
      {"outro geral", {Viva("geral", 1)}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    (void)platform::RemoveFile(Tabela(), platform::DefaultFileSystem());
    for (const Linha& linha : caso.linhas) InsereLinha(linha);
    auto geral = Geral();
    EXPECT_FALSE(geral->Inicializa());
    EXPECT_EQ(geral->Erro(), "Existe(m) " + std::to_string(caso.linhas.size()) + kExistemFim);
    EXPECT_TRUE(Nomes(dados, "*.sto").empty());
    EXPECT_EQ(clock.paused_ms(), 0);
  }
}

// Ten rows with a 90-character obs make a listing far longer than 500 characters, and
// SemaforosFechados cuts it to exactly 500.
TEST_F(SmfGeralTest, BlockersTextIsCutAt500Characters) {
  for (int i = 0; i < 10; ++i) {
    Linha linha = Viva("processo_" + std::to_string(i));
    linha.obs = std::string(90, 'o');
    InsereLinha(linha);
  }
  auto geral = Geral();
  EXPECT_FALSE(geral->Inicializa());
  int caracteres = 0;
  // Counts UTF-8 characters, not bytes: continuation bytes (10xxxxxx) are skipped, so the accented
  // 'à' in each user text counts once.
  for (unsigned char c : geral->SemaforosFechados()) caracteres += (c & 0xC0) != 0x80;
  EXPECT_EQ(caracteres, 500);
}

class SmfMonitorTest : public test_support::SmfTest {};

// A shutdown.mon file in the configuration's mon folder refuses ordinary and general processes
// alike. Calling VerificaMonitor(0) before Inicializa turns the check off, and then both
// registration and heartbeat succeed.
TEST_F(SmfMonitorTest, ShutdownRefusesEveryProcessUnlessTheCheckIsOff) {
  Escreve(pasta / "mon/shutdown.mon", "[Monitor]\r\n");
  const std::string esperado = "Erro smf.Inicializa: O servidor da rede que abriga a base de "
                               "dados em \"" + pasta.path() +
                               "\" está desligado ou tentando desligar (FATAL).";
  for (const char* nome : {"p", "Geral"}) {
    auto smf = Processo(nome, "d");
    EXPECT_FALSE(smf->Inicializa()) << nome;
    EXPECT_EQ(smf->Erro(), esperado) << nome;
  }
  auto sem_verificacao = Processo("Geral", "Atualização do sistema");
  sem_verificacao->VerificaMonitor(0);
  EXPECT_TRUE(sem_verificacao->Inicializa()) << sem_verificacao->Erro();
  EXPECT_TRUE(sem_verificacao->Atualiza());
}

// An inativo.mon written by another computer refuses ordinary processes. Without a Motivo key the
// error ends before the reason part. The general process is let through.
TEST_F(SmfMonitorTest, ReservedDatabaseRefusesOrdinaryProcessesButNotTheGeneralOne) {
  Escreve(pasta / "mon/inativo.mon", "[Monitor]\r\nComputador=SERVIDOR\r\n");
  auto comum = Processo("p", "d");
  EXPECT_FALSE(comum->Inicializa());
  EXPECT_EQ(comum->Erro(), "Erro smf.Inicializa: Monitor geral entrou em modo inativo (FATAL)");
  auto geral = Processo("Geral", "d");
  EXPECT_TRUE(geral->Inicializa()) << geral->Erro();
}

// The fixture clock reads 10:20:30, so a row with time-out 3 stays if its time is 10:17:30 or
// later. 10:18:00 stays, 10:16:00 (4.5 minutes) goes, and exactly 3 minutes stays. A time after
// now stays. A date two days back goes despite time-out 99998, tomorrow's date goes, and a zero
// time-out goes at one minute old.
TEST_F(SmfInicializaTest, AbandonedRowsGoBeforeTheDecision) {
  const struct {
    const char* nome;
    std::int32_t data;
    std::int32_t hora;
    std::int64_t timeout;
    bool fica;
  } casos[] = {
      {"viva", Hoje(), TimeValue(10, 18, 0), 3, true},
      {"expirada_hoje", Hoje(), TimeValue(10, 16, 0), 3, false},
      {"no_limite", Hoje(), TimeValue(10, 17, 30), 3, true},  // exactly 3 minutes
      {"batida_adiante", Hoje(), TimeValue(11, 0, 0), 3, true},
      {"anteontem", Hoje() - 2, TimeValue(10, 0, 0), 99998, false},
      {"futuro", Hoje() + 1, TimeValue(10, 0, 0), 3, false},
      {"timeout_zero", Hoje(), TimeValue(10, 19, 30), 0, false},
  };
  for (const auto& caso : casos) {
    Linha linha = Viva(caso.nome);
    linha.data = caso.data;
    linha.hora = caso.hora;
    linha.timeout = caso.timeout;
    InsereLinha(linha);
  }
  auto smf = Processo("p", "d");
  ASSERT_TRUE(smf->Inicializa()) << smf->Erro();
  std::vector<std::string> esperados;
  for (const auto& caso : casos) {
    if (caso.fica) esperados.push_back(caso.nome);
  }
  // p is appended after the surviving rows; the listing follows insertion order.
  esperados.push_back("p");
  EXPECT_EQ(Nomes(), esperados);
}

// The clock moves to just after midnight of the next day, with a row stamped 23:58. The first
// registration keeps the row, while a minute later the second registration finds it past its
// time-out, so elapsed time is counted across the change of day.
TEST_F(SmfInicializaTest, RowOfYesterdayIsRemovedAcrossMidnightOnlyAfterItsTimeOut) {
  clock.Set(Hoje() + 1, TimeValue(0, 2, 30));
  Linha linha = Viva("ontem");
  linha.hora = TimeValue(23, 58, 0);
  InsereLinha(linha);
  auto primeiro = Processo("p1", "d");
  ASSERT_TRUE(primeiro->Inicializa());
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"ontem", "p1"}));  // 3 minutes: not more than 3

  clock.Set(Hoje() + 1, TimeValue(0, 3, 30));
  auto segundo = Processo("p2", "d");
  ASSERT_TRUE(segundo->Inicializa());
  EXPECT_EQ(Nomes(), (std::vector<std::string>{"p1", "p2"}));
}

// Random bytes, an empty file and INI text, each under a different letter case and each with a
// stale journal file, are all discarded. Registration builds a new table holding only its own row.
TEST_F(SmfInicializaTest, DamagedOrForeignTableIsThrownAwayAndMadeAgain) {
  std::string aleatorio;
  // Fixed filler, so every run writes the same bytes.
  for (int i = 0; i < 8192; ++i) aleatorio += static_cast<char>((i * 131 + 7) % 256);
  const struct {
    const char* caso;
    const char* arquivo;
    std::string conteudo;
  } casos[] = {
      {"bytes aleatórios", "ArqSmf.tps", aleatorio},
      {"arquivo vazio", "arqsmf.tps", ""},
      {"texto", "ARQSMF.TPS", "[Semaforo]\r\nMotivo=x\r\n"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    Escreve(dados + "/" + caso.arquivo, caso.conteudo);
    Escreve(dados + "/" + caso.arquivo + "-journal", "velho");
    auto smf = Processo("p", "d");
    ASSERT_TRUE(smf->Inicializa()) << smf->Erro();
    // Nothing from the damaged content survives: the new table holds only p.
    EXPECT_EQ(Nomes(), std::vector<std::string>{"p"});
    smf->Finaliza();
    // The table alone (beside the lock a registered process held).
    EXPECT_EQ(Nomes(dados, "*.?ps*"), std::vector<std::string>{"arqsmf.tps"});
    // Removing the new table lets the next case put its own damaged file in that place.
    ASSERT_TRUE(platform::RemoveFile(dados + "/arqsmf.tps", platform::DefaultFileSystem()).ok());
  }
}

// A row of this computer is freed before its time-out only when the lock its
// registration took is there and free: the family's other programs take no
// such lock, and their rows are theirs while they may live.
TEST_F(SmfInicializaTest, OnlyARowWhoseOwnLockIsFreeIsTakenForADeadProcessOfThisComputer) {
  // Lock file names carry the row's name, the computer, and the registration date and time from
  // this user text.
  const std::string desde = "ANA em PC-01 desde 11/12/2026 às 10:00:00";
  // This row has no lock file, so it is kept.
  Linha sem_trava = Viva("merivault");
  sem_trava.usuario = desde;
  InsereLinha(sem_trava);
  Linha morta = Viva("importa");
  morta.usuario = desde;
  InsereLinha(morta);
  Linha de_outro = Viva("exporta");  // PC-02's
  InsereLinha(de_outro);
  // The lock the dead registration left, free; another computer's the same.
  Escreve(dados + "/smf-importa-PC-01-11122026-100000.lck", "");
  // This lock file names this computer, but the exporta row belongs to another computer, so that
  // row stays.
  Escreve(dados + "/smf-exporta-PC-01-11122026-100000.lck", "");

  auto smf = Processo("geral", "Atualização do sistema");
  EXPECT_FALSE(smf->Inicializa());  // the live rows keep the general process out
  std::vector<std::string> nomes = Nomes();
  std::sort(nomes.begin(), nomes.end());
  // Only importa, whose free lock was found, is removed, and its lock file is deleted with it.
  EXPECT_EQ(nomes, (std::vector<std::string>{"exporta", "merivault"}));
  EXPECT_FALSE(platform::PathExists(dados + "/smf-importa-PC-01-11122026-100000.lck"));
}

// A table renamed to another letter case is still found and used. WINDOWS meets the windows row as
// a twin, and no second lower-case table is created.
TEST_F(SmfInicializaTest, TableOfAnotherLetterCaseIsTheSameTable) {
  // Made by a Windows computer as "ArqSmf.Tps".
  {
    // Leaving this scope ends the object without Finaliza, and its row stays in the table.
    auto windows = Processo("windows", "d");
    ASSERT_TRUE(windows->Inicializa());
  }
  ASSERT_TRUE(platform::RenameFile(dados + "/arqsmf.tps", dados + "/ArqSmf.Tps", platform::DefaultFileSystem()).ok());
  auto smf = Processo("WINDOWS", "d");
  EXPECT_FALSE(smf->Inicializa());
  EXPECT_TRUE(smf->Erro().starts_with("Um processo semelhante ")) << smf->Erro();
  // The only table file is still the renamed one.
  EXPECT_EQ(Nomes(dados, "*.?ps*"), std::vector<std::string>{"ArqSmf.Tps"});
}

// A table another program holds for a moment (a commit, a key rebuild) is
// no verdict: the process tries again and registers once the table is free,
// and unregistering waits for it the same way.
TEST_F(SmfInicializaTest, TableHeldElsewhereForAMomentIsWaitedFor) {
  const struct {
    const char* nome;
    const char* linha;
    int pode_interromper;
  } casos[] = {{"Importa", "importa", 0}, {"Geral", "geral", 1}};
  // Creating the table first lets the exclusive open below succeed.
  tables::Table criada;
  criada.Point(dictionary::DeclaracaoArqSmf(), Tabela());
  ASSERT_TRUE(criada.Create());
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    tables::Table exclusiva;
    exclusiva.Point(dictionary::DeclaracaoArqSmf(), Tabela());
    ASSERT_TRUE(exclusiva.Open(tables::OpenMode::kExclusive));
    // The table is closed 10 seconds after this point, which shows the process keeps retrying that
    // long instead of failing.
    const std::int64_t inicio = clock.paused_ms();
    ui.set_on_yield([&] {
      if (exclusiva.is_open() && clock.paused_ms() - inicio >= 10000) exclusiva.Close();
    });
    auto smf = Processo(caso.nome, "d", caso.pode_interromper);
    // Inicializa returns true only after the hook has closed the table, as the next check
    // confirms.
    ASSERT_TRUE(smf->Inicializa()) << smf->Erro();
    EXPECT_FALSE(exclusiva.is_open());
    EXPECT_EQ(Nomes(), std::vector<std::string>{caso.linha});
    EXPECT_FALSE(ui.wait_window_open());

    // Unregistering meets the table held again: its row still goes.
    ASSERT_TRUE(exclusiva.Open(tables::OpenMode::kExclusive));
    const std::int64_t fim = clock.paused_ms();
    ui.set_on_yield([&] {
      // This time the table is released after 2 seconds, and Finaliza still deletes the row.
      if (exclusiva.is_open() && clock.paused_ms() - fim >= 2000) exclusiva.Close();
    });
    smf->Finaliza();
    EXPECT_FALSE(exclusiva.is_open());
    EXPECT_TRUE(Nomes().empty());
    // Clears the hook so that it does not refer to this iteration's table during the next one.
    ui.set_on_yield(nullptr);
  }
}

// Held for good: the process gives up once its attempts are spent.
TEST_F(SmfInicializaTest, TableHeldExclusivelyElsewhereCannotBeOpened) {
  // A row makes sure the table file exists so that it can be held.
  InsereLinha(Viva("x"));
  tables::Table exclusiva;
  exclusiva.Point(dictionary::DeclaracaoArqSmf(), Tabela());
  ASSERT_TRUE(exclusiva.Open(tables::OpenMode::kExclusive));
  auto smf = Processo("p", "d");
  EXPECT_FALSE(smf->Inicializa());
  // The error names the lower-case file path and ends with the generic unknown-error text.
  EXPECT_EQ(smf->Erro(), "Não foi possível abrir o arquivo [" + dados +
                             "/arqsmf.tps]. Erro desconhecido.");
  EXPECT_GE(clock.paused_ms(), 5 * 500);  // five attempts, half a second apart
}

}  // namespace
}  // namespace coordination
