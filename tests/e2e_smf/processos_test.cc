// Several real processes against one data folder: each runs the fixture
// program smf_processo, which registers through the semaphore, sends
// heartbeats and records its outcome. These tests take real seconds: the
// semaphore's own pauses (3 s between attempts) belong to what is checked.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dictionary/declaracoes.h"
#include "platform/file_system.h"
#include "platform/ini_file.h"
#include "support/smf_fixture.h"
#include "tables/record.h"
#include "tables/table.h"

extern char** environ;

namespace coordination {
namespace {

using namespace test_support;

using platform::IniRead;
using platform::PathExists;
using Relogio = std::chrono::steady_clock;

constexpr char kInterrompido[] =
    "Processo interrompido pelo usuário. Interrompido por um processo geral: "
    "manutenção das tabelas";

// One run of the fixture program.
struct Filho {
  pid_t pid = -1;
  std::string saida;  // its outcome file
  int codigo = -1;    // exit code once it ended; 128 + signal when killed

  std::string Resultado(const char* chave) const { return IniRead(saida, "Resultado", chave); }
};

class E2eSmfTest : public test_support::SmfTest {
 protected:
  ~E2eSmfTest() override {
    for (Filho& p : processos_) {
      if (p.codigo < 0 && p.pid > 0) {
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, nullptr, 0);
      }
    }
  }

  // Starts the fixture with pc= and saida= added; its output goes to a log
  // beside the outcome file.
  Filho& Inicia(const std::string& rotulo, std::vector<std::string> args) {
    const std::string saida = pasta / ("saida-" + rotulo + ".ini");
    args.insert(args.begin(), {"pc=" + pasta.path(), "saida=" + saida});
    Filho& p = Executa(SMF_PROCESSO, rotulo, std::move(args));
    p.saida = saida;
    return p;
  }

  // Starts a program with args; its output goes to log-<rotulo>.txt.
  Filho& Executa(const char* programa, const std::string& rotulo, std::vector<std::string> args) {
    Filho p;
    args.insert(args.begin(), programa);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    const std::string log = pasta / ("log-" + rotulo + ".txt");
    posix_spawn_file_actions_addopen(&acoes, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&acoes, 1, 2);
    const int erro = posix_spawn(&p.pid, programa, &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    EXPECT_EQ(erro, 0) << "não iniciou " << programa;
    processos_.push_back(p);
    return processos_.back();
  }

  // Waits for the process to end; false (and the process killed) after timeout.
  bool Termina(Filho& p, std::chrono::milliseconds limite = std::chrono::seconds(30)) {
    const auto ate = Relogio::now() + limite;
    while (Relogio::now() < ate) {
      int status = 0;
      if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
        p.codigo = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, nullptr, 0);
    p.codigo = 999;
    ADD_FAILURE() << p.saida << " não terminou";
    return false;
  }

  bool Vivo(Filho& p) { return p.codigo < 0 && ::waitpid(p.pid, nullptr, WNOHANG) == 0; }

  // Waits until the outcome file has the key (or the process ended).
  bool Aguarda(const Filho& p, const char* chave,
               std::chrono::milliseconds limite = std::chrono::seconds(30)) {
    const auto ate = Relogio::now() + limite;
    while (Relogio::now() < ate) {
      if (!p.Resultado(chave).empty()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << p.saida << " sem " << chave;
    return false;
  }

  static void Cria(const std::string& caminho) {
    ASSERT_TRUE(platform::WriteFile(caminho, "").ok()) << caminho;
  }

  // Moves a row's heartbeat back to yesterday, as if its process died a day ago.
  void EnvelheceLinha(const std::string& nome) {
    tables::Table tabela;
    tabela.Point(dictionary::DeclaracaoArqSmf(), Tabela());
    ASSERT_TRUE(tabela.Open(tables::OpenMode::kShared));
    tables::Record r(dictionary::DeclaracaoArqSmf());
    ASSERT_TRUE(r.SetText("ARQSMF:SEMAFORO", nome));
    ASSERT_TRUE(tabela.Get("ARQSMF:PK_SEMAFORO", &r));
    ASSERT_TRUE(r.SetInteger("ARQSMF:DATASEMAFORO", r.Integer("ARQSMF:DATASEMAFORO") - 1));
    ASSERT_TRUE(tabela.Put(r));
  }

  // A name eight processes race for, and how a loser is refused: for the
  // name being taken, nothing else.
  struct Corrida {
    const char* nome;
    const char* descricao;
    std::string recusa;
  };

  static const std::vector<Corrida>& Corridas() {
    static const std::vector<Corrida> corridas = {
        {"Geral", "Atualização do sistema",
         "Existe(m) 1 processo(s) iniciado(s). É necessário aguardar que os mesmos sejam "
         "encerrados antes de executar essa função do sistema"},
        {"Importa Notas", "Importação", "Um processo semelhante está sendo executado por "},
    };
    return corridas;
  }

  // What one race came to.
  struct Resultado {
    int registrados = 0;
    int repetiram = 0;      // lost an add (duplicate key or busy table) and tried again
    long long ms = 0;       // from the start until every process had decided
    Filho* vencedor = nullptr;
  };

  // Releases eight processes at once (rodada names their files; extra goes
  // to each); every loser must end refused with the race's text. The winner
  // is left running.
  Resultado Corre(const Corrida& corrida, const std::string& rodada,
                  const std::vector<std::string>& extra = {}) {
    Resultado r;
    const std::string inicio = pasta / ("inicio-" + rodada);
    const std::string fim = pasta / ("fim-" + rodada);
    const std::size_t primeiro = processos_.size();
    for (int i = 0; i < 8; ++i) {
      const std::string rotulo = rodada + "-" + std::to_string(i);
      std::vector<std::string> args = {std::string("nome=") + corrida.nome,
                                       std::string("descricao=") + corrida.descricao,
                                       "pronto=" + (pasta / ("pronto-" + rotulo)),
                                       "inicio=" + inicio, "fim=" + fim};
      args.insert(args.end(), extra.begin(), extra.end());
      Inicia(rotulo, args);
    }
    const auto limite = Relogio::now() + std::chrono::seconds(30);
    for (int i = 0; i < 8; ++i) {
      const std::string pronto = pasta / ("pronto-" + rodada + "-" + std::to_string(i));
      while (!PathExists(pronto)) {
        if (Relogio::now() > limite) {
          ADD_FAILURE() << pronto << " não apareceu";
          return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
    const auto largada = Relogio::now();
    Cria(inicio);
    for (std::size_t i = primeiro; i < processos_.size(); ++i) {
      if (!Aguarda(processos_[i], "Inicializa")) return r;
    }
    r.ms = std::chrono::duration_cast<std::chrono::milliseconds>(Relogio::now() - largada).count();
    for (std::size_t i = primeiro; i < processos_.size(); ++i) {
      Filho& p = processos_[i];
      if (std::stoi("0" + p.Resultado("Ms")) >= 3000) ++r.repetiram;
      if (p.Resultado("Inicializa") == "1") {
        ++r.registrados;
        r.vencedor = &p;
        continue;
      }
      EXPECT_TRUE(Termina(p));
      EXPECT_EQ(p.codigo, 1);
      EXPECT_TRUE(p.Resultado("Erro").starts_with(corrida.recusa)) << p.saida << ": "
                                                                  << p.Resultado("Erro");
    }
    return r;
  }

  // Ends the winner of a race and checks that it left nothing behind.
  void EncerraVencedor(const std::string& rodada, Filho& vencedor) {
    Cria(pasta / ("fim-" + rodada));
    ASSERT_TRUE(Termina(vencedor));
    EXPECT_EQ(vencedor.codigo, 0);
    EXPECT_TRUE(Linhas().empty());
    EXPECT_FALSE(PathExists(pasta / "mon/inativo.mon"));
    EXPECT_TRUE(Crash().empty());
  }

  std::vector<Filho> processos_;
};

// Eight processes released at once onto a missing table: exactly one may
// register under a name; the unique key, not the timing, decides.
TEST_F(E2eSmfTest, EightProcessesRaceForOneNameAndExactlyOneRegisters) {
  processos_.reserve(16);
  for (const Corrida& corrida : Corridas()) {
    SCOPED_TRACE(corrida.nome);
    const std::string rodada = std::string(corrida.nome).substr(0, 1);
    const Resultado r = Corre(corrida, rodada);
    ASSERT_EQ(r.registrados, 1);
    EXPECT_EQ(Linhas().size(), 1u);
    std::printf("[ medida ] corrida de 8 processos (%s): %lld ms até todos decidirem, "
                "%d tentaram de novo (inclusão recusada ou tabela ocupada)\n",
                corrida.nome, r.ms, r.repetiram);
    EncerraVencedor(rodada, *r.vencedor);
  }
}

// The same race, twenty times, while other programs work on the table all the
// time: two write it (and keep it locked for each of their commits), one
// holds it exclusively now and then, as a key rebuild does. A busy table
// makes a process try again, and only a process holding the name makes one
// give up. The semaphore's own waits run ten times faster here.
TEST_F(E2eSmfTest, RepeatedRaceWhileOthersWriteTheTableHasExactlyOneWinnerEveryRound) {
  constexpr int kRodadas = 20;
  constexpr int kCargas = 3;
  processos_.reserve(kCargas + 8 * kRodadas);
  const std::string fim_carga = pasta / "fim-carga";
  for (int i = 0; i < kCargas; ++i) {
    const std::string rotulo = "carga-" + std::to_string(i);
    std::vector<std::string> args = {"tabela=" + Tabela(), "nome=" + rotulo,
                                     "pronto=" + (pasta / ("pronto-" + rotulo)),
                                     "fim=" + fim_carga};
    if (i == kCargas - 1) {
      args.insert(args.end(), {"exclusiva=300", "pausa=700"});
    } else {
      args.push_back("pausa=20");
    }
    Executa(OCUPA_TABELA, rotulo, args);
  }
  const auto limite = Relogio::now() + std::chrono::seconds(30);
  for (int i = 0; i < kCargas; ++i) {
    while (!PathExists(pasta / ("pronto-carga-" + std::to_string(i)))) {
      ASSERT_TRUE(Vivo(processos_[i]));
      ASSERT_LT(Relogio::now(), limite) << "carga " << i << " não começou";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  int sem_vencedor = 0;
  int repetiram = 0;
  for (int rodada = 0; rodada < kRodadas; ++rodada) {
    const Corrida& corrida = Corridas()[rodada % Corridas().size()];
    SCOPED_TRACE(std::string(corrida.nome) + ", rodada " + std::to_string(rodada));
    const std::string nome = "r" + std::to_string(rodada);
    const Resultado r = Corre(corrida, nome, {"escala=10"});
    EXPECT_EQ(r.registrados, 1);
    repetiram += r.repetiram;
    if (r.registrados == 0) ++sem_vencedor;
    if (r.vencedor != nullptr) EncerraVencedor(nome, *r.vencedor);
    if (::testing::Test::HasFatalFailure()) break;
  }
  Cria(fim_carga);
  for (int i = 0; i < kCargas; ++i) {
    ASSERT_TRUE(Termina(processos_[i]));
    EXPECT_EQ(processos_[i].codigo, 0);
  }
  std::printf("[ medida ] %d corridas sob carga: %d sem vencedor, %d processos tentaram de novo\n",
              kRodadas, sem_vencedor, repetiram);
}

TEST_F(E2eSmfTest, GeneralProcessStopsThreeInterruptibleProcessesAndStartsWithinTenSeconds) {
  const std::string fim = pasta / "fim";
  processos_.reserve(4);
  for (const char* nome : {"importa", "exporta", "envia"}) {
    Inicia(nome, {std::string("nome=") + nome, "descricao=Tarefa", "pode=1", "fim=" + fim});
  }
  for (Filho& p : processos_) {
    ASSERT_TRUE(Aguarda(p, "Inicializa"));
    ASSERT_EQ(p.Resultado("Inicializa"), "1") << p.Resultado("Erro");
  }
  EXPECT_EQ(Linhas().size(), 3u);

  const auto inicio = Relogio::now();
  Filho& geral = Inicia("geral", {"nome=Geral", "descricao=Manutenção das Tabelas", "pode=1",
                                     "fim=" + fim + "-geral"});
  ASSERT_TRUE(Aguarda(geral, "Inicializa"));
  const auto registrado = Relogio::now();
  ASSERT_EQ(geral.Resultado("Inicializa"), "1") << geral.Resultado("Erro");
  EXPECT_LT(registrado - inicio, std::chrono::seconds(10));
  std::printf("[ medida ] processo geral registrado %lld ms depois de iniciar\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(registrado - inicio).count()));

  for (int i = 0; i < 3; ++i) {
    Filho& p = processos_[i];
    ASSERT_TRUE(Termina(p));
    EXPECT_EQ(p.codigo, 2);
    EXPECT_EQ(p.Resultado("ErroAtualiza"), kInterrompido);
  }
  EXPECT_EQ(Nomes(), std::vector<std::string>{"geral"});
  EXPECT_TRUE(Nomes(dados, "*.sto").empty());
  Cria(fim + "-geral");
  ASSERT_TRUE(Termina(geral));
  EXPECT_EQ(geral.codigo, 0);
}

TEST_F(E2eSmfTest, OneNonInterruptibleProcessKeepsTheGeneralProcessOutAndNobodyIsAskedToStop) {
  const std::string fim = pasta / "fim";
  processos_.reserve(3);
  Inicia("importa", {"nome=importa", "descricao=Tarefa", "pode=1", "fim=" + fim});
  Inicia("backup", {"nome=backup", "descricao=Cópia", "pode=0", "fim=" + fim});
  for (Filho& p : processos_) ASSERT_TRUE(Aguarda(p, "Inicializa"));

  Filho& geral = Inicia("geral", {"nome=Geral", "descricao=Manutenção das Tabelas", "pode=1"});
  ASSERT_TRUE(Termina(geral));
  EXPECT_EQ(geral.codigo, 1);
  EXPECT_EQ(geral.Resultado("Erro"),
            "Existe(m) 2 processo(s) iniciado(s). É necessário aguardar que os mesmos sejam "
            "encerrados antes de executar essa função do sistema");
  EXPECT_TRUE(Nomes(dados, "*.sto").empty());
  EXPECT_TRUE(Vivo(processos_[0]));
  EXPECT_TRUE(Vivo(processos_[1]));

  Cria(fim);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Termina(processos_[i]));
    EXPECT_EQ(processos_[i].codigo, 0);
  }
  EXPECT_TRUE(Linhas().empty());
}

TEST_F(E2eSmfTest, KilledProcessLeavesRowAndCrashMarkerUntilTheRowIsAbandoned) {
  processos_.reserve(3);
  Filho& morto = Inicia("morto", {"nome=importa", "descricao=Importação", "computador=ESCRITORIO1"});
  ASSERT_TRUE(Aguarda(morto, "Inicializa"));
  ASSERT_EQ(morto.Resultado("Inicializa"), "1");
  ASSERT_EQ(::kill(morto.pid, SIGKILL), 0);
  ASSERT_TRUE(Termina(morto));
  EXPECT_EQ(morto.codigo, 128 + SIGKILL);

  ASSERT_EQ(Nomes(), std::vector<std::string>{"importa"});
  ASSERT_EQ(Crash().size(), 1u);
  const std::string marcador = pasta / ("tmp/crash/" + Crash()[0]);
  EXPECT_EQ(IniRead(marcador, "Crash", "Nome"), "importa");

  // Still fresh: another computer cannot tell a dead run from a live one,
  // and a new run of the same name there is refused as a twin.
  Filho& cedo = Inicia("cedo", {"nome=importa", "descricao=Importação", "computador=ESCRITORIO2"});
  ASSERT_TRUE(Termina(cedo));
  EXPECT_EQ(cedo.codigo, 1);
  EXPECT_TRUE(cedo.Resultado("Erro").starts_with("Um processo semelhante ")) << cedo.Resultado("Erro");

  // A day later its heartbeat is older than its time-out: the next run
  // removes the row and registers; the marker stays as evidence.
  EnvelheceLinha("importa");
  const std::string fim = pasta / "fim";
  Filho& novo = Inicia("novo", {"nome=importa", "descricao=Importação", "computador=ESCRITORIO2",
                                "fim=" + fim});
  ASSERT_TRUE(Aguarda(novo, "Inicializa"));
  EXPECT_EQ(novo.Resultado("Inicializa"), "1") << novo.Resultado("Erro");
  const auto linhas = Linhas();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0].data, platform::SystemClock().Today());
  Cria(fim);
  ASSERT_TRUE(Termina(novo));
  EXPECT_EQ(Crash(), std::vector<std::string>{marcador.substr(marcador.rfind('/') + 1)});
}

TEST_F(E2eSmfTest, TheRowOfADeadProcessOfThisComputerIsFreedAtOnceALiveOnesIsNot) {
  processos_.reserve(4);
  const std::string fim = pasta / "fim";
  Filho& vivo = Inicia("vivo", {"nome=exporta", "descricao=Exportação", "computador=ESCRITORIO1",
                                "fim=" + fim});
  Filho& morto = Inicia("morto", {"nome=importa", "descricao=Importação", "computador=ESCRITORIO1"});
  ASSERT_TRUE(Aguarda(vivo, "Inicializa"));
  ASSERT_TRUE(Aguarda(morto, "Inicializa"));
  ASSERT_EQ(morto.Resultado("Inicializa"), "1");
  ASSERT_EQ(::kill(morto.pid, SIGKILL), 0);
  ASSERT_TRUE(Termina(morto));

  // The dead run's row goes at once on its own computer, minutes before its
  // time-out.
  Filho& novo = Inicia("novo", {"nome=importa", "descricao=Importação", "computador=ESCRITORIO1"});
  ASSERT_TRUE(Aguarda(novo, "Inicializa"));
  EXPECT_EQ(novo.Resultado("Inicializa"), "1") << novo.Resultado("Erro");
  // The live one keeps its row: its twin is refused.
  Filho& gemeo = Inicia("gemeo", {"nome=exporta", "descricao=Exportação", "computador=ESCRITORIO1"});
  ASSERT_TRUE(Termina(gemeo));
  EXPECT_EQ(gemeo.codigo, 1);
  EXPECT_TRUE(gemeo.Resultado("Erro").starts_with("Um processo semelhante ")) << gemeo.Resultado("Erro");
  Cria(fim);
  ASSERT_TRUE(Termina(vivo));
  ::kill(novo.pid, SIGKILL);
  ASSERT_TRUE(Termina(novo));
}

TEST_F(E2eSmfTest, ShutdownSignalStopsEveryRunningProcessForGood) {
  const std::string depois = pasta / "depois";
  processos_.reserve(3);
  for (const char* nome : {"importa", "exporta", "envia"}) {
    Inicia(nome, {std::string("nome=") + nome, "descricao=Tarefa", "batida=20", "depois=" + depois});
  }
  for (Filho& p : processos_) {
    ASSERT_TRUE(Aguarda(p, "Inicializa"));
    ASSERT_EQ(p.Resultado("Inicializa"), "1") << p.Resultado("Erro");
  }
  Escreve(pasta / "mon/shutdown.mon", "[Monitor]\r\nComputador=SERVIDOR\r\n");
  const std::string desligando = "O servidor da rede que abriga a base de dados em \"" +
                                 pasta.path() + "\" está desligado ou tentando desligar (FATAL).";
  for (Filho& p : processos_) {
    ASSERT_TRUE(Aguarda(p, "Atualiza"));
    EXPECT_EQ(p.Resultado("ErroAtualiza"), desligando);
  }
  ASSERT_TRUE(platform::RemoveFile(pasta / "mon/shutdown.mon", platform::DefaultFileSystem()).ok());
  Cria(depois);
  for (Filho& p : processos_) {
    ASSERT_TRUE(Termina(p));
    EXPECT_EQ(p.codigo, 2);
    EXPECT_EQ(p.Resultado("AtualizaDepois"), "0");
    EXPECT_EQ(p.Resultado("ErroDepois"), desligando);
  }
  EXPECT_TRUE(Linhas().empty());
  EXPECT_TRUE(Crash().empty());
}

TEST_F(E2eSmfTest, DamagedTableIsThrownAwayRecreatedAndTheProcessRegisters) {
  std::string aleatorio(16384, '\0');
  std::FILE* fonte = std::fopen("/dev/urandom", "rb");
  ASSERT_NE(fonte, nullptr);
  ASSERT_EQ(std::fread(aleatorio.data(), 1, aleatorio.size(), fonte), aleatorio.size());
  std::fclose(fonte);
  Escreve(dados + "/ArqSmf.tps", aleatorio);

  const std::string fim = pasta / "fim";
  Filho& p = Inicia("p", {"nome=importa", "descricao=Importação", "fim=" + fim});
  ASSERT_TRUE(Aguarda(p, "Inicializa"));
  EXPECT_EQ(p.Resultado("Inicializa"), "1") << p.Resultado("Erro");
  EXPECT_EQ(Nomes(), std::vector<std::string>{"importa"});
  Cria(fim);
  ASSERT_TRUE(Termina(p));
  EXPECT_EQ(p.codigo, 0);
  EXPECT_TRUE(Linhas().empty());
}

}  // namespace
}  // namespace coordination
