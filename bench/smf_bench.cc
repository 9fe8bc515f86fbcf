// Cost of the semaphore's heartbeat: the usual call (monitor check and stop
// request test only) and the call that writes the process table, plus one
// whole registration and unregistration. Runs on a fake clock so that a
// write is due exactly when wanted; the table and files are real.
#include <benchmark/benchmark.h>
#include <ftw.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/clock.h"
#include "support/fake_clock.h"
#include "platform/file_system.h"
#include "runtime/globais.h"
#include "coordination/smf.h"
#include "runtime/utilitario.h"
#include "support/scripted_ui.h"
#include "support/test_env.h"

namespace {

// A configuration folder with "Dados" and "mon", removed at the end.
class Instalacao {
 public:
  Instalacao() {
    std::string modelo = platform::JoinPath(platform::TempDirectory(), "smf-bench-XXXXXX");
    if (::mkdtemp(modelo.data()) != nullptr) pasta = modelo;
    (void)platform::MakeDirectory(pasta + "/Dados");
    (void)platform::MakeDirectory(pasta + "/mon");
    glo.PastaConfiguracao = pasta;
    glo.NomeComputador = "PC-01";
    glo.NomeUsuario = "ANA";
  }
  ~Instalacao() {
    ::nftw(pasta.c_str(), [](const char* p, const struct stat*, int, struct FTW*) {
      return ::remove(p);
    }, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::unique_ptr<coordination::Smf> Processo(const std::string& nome) {
    auto smf = std::make_unique<coordination::Smf>(glo, util, clock, ui);
    smf->PastaSemaforo(pasta + "/Dados");
    smf->NomeSemaforo(nome);
    smf->DescricaoSemaforo("medição");
    return smf;
  }

  std::string pasta;
  platform::FakeClock clock{platform::DayNumber(2026, 12, 11), platform::TimeValue(10, 0, 0)};
  ui::ScriptedUi ui{clock};
  runtime::Globais glo;
  platform::testing::TestEnv machine{clock};
  runtime::Utilitario util{glo, machine, ui};
};

void BM_AtualizaSemGravacao(benchmark::State& state) {
  Instalacao instalacao;
  auto smf = instalacao.Processo("importa");
  if (!smf->Inicializa()) state.SkipWithError(smf->Erro().c_str());
  (void)smf->Atualiza();  // the first call writes
  for (auto _ : state) {
    if (!smf->Atualiza()) state.SkipWithError(smf->Erro().c_str());
  }
  smf->Finaliza();
}
BENCHMARK(BM_AtualizaSemGravacao);

void BM_AtualizaComGravacao(benchmark::State& state) {
  Instalacao instalacao;
  auto smf = instalacao.Processo("importa");
  if (!smf->Inicializa()) state.SkipWithError(smf->Erro().c_str());
  for (auto _ : state) {
    instalacao.clock.Advance(60 * 1000);  // a new clock minute: the row is written
    if (!smf->Atualiza()) state.SkipWithError(smf->Erro().c_str());
  }
  smf->Finaliza();
}
BENCHMARK(BM_AtualizaComGravacao)->Unit(benchmark::kMillisecond);

void BM_InicializaFinaliza(benchmark::State& state) {
  Instalacao instalacao;
  for (auto _ : state) {
    auto smf = instalacao.Processo("importa");
    if (!smf->Inicializa()) state.SkipWithError(smf->Erro().c_str());
    smf->Finaliza();
  }
}
BENCHMARK(BM_InicializaFinaliza)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
