#include "tabwarden/programa.h"

#include <string>

#include "platform/clock.h"
#include "platform/system_info.h"

namespace tabwarden {
namespace {

constexpr const char* kSistema = "Tabwarden Files";
constexpr int kVersao = 1;
constexpr int kRelease = 1;
constexpr int kCompilacao = 3;

constexpr const char* kTituloManutencao = "Manutenção nas Tabelas do Sistema";
constexpr const char* kManutencaoIndisponivel =
    "A manutenção das tabelas ainda não está disponível nesta versão.";

}  // namespace

void DefineIdentidade(shared::Globais& glo) {
  glo.Sistema = kSistema;
  glo.Versao = kVersao;
  glo.Release = kRelease;
  glo.Compilacao = kCompilacao;
  glo.DataCompilacao = platform::DayNumber(2019, 12, 18);
  glo.VersaoAnterior.clear();
}

bool UsaJanelas(const LinhaDeComando& linha, bool tela_presente) {
  return tela_presente && linha.Numero("svc") != 1 && linha.Numero("automatico") == 0;
}

bool TelaPresente() {
  return !platform::GetEnv("DISPLAY").empty() || !platform::GetEnv("WAYLAND_DISPLAY").empty();
}

Programa::Programa(shared::Globais& glo, shared::Utilitario& util, const LinhaDeComando& linha,
                   bool janelas, AcoesSistema acoes, EtapasExternas etapas)
    : glo_(glo),
      util_(util),
      linha_(linha),
      janelas_(janelas),
      inicializacao_(glo, util, linha, std::move(acoes), std::move(etapas)) {}

void Programa::Executa() {
  DefineIdentidade(glo_);
  glo_.ModoServico = linha_.Numero("svc") == 1;
  glo_.Parametros = linha_.texto;
  inicializacao_.Executa();

  // The main procedure.
  if (glo_.PastaConfiguracao.empty()) inicializacao_.Executa();
  auto& ui = util_.ui();
  ui.ShowStatus("Pasta do sistema:       " + glo_.PastaOriginal);
  ui.ShowStatus("Pasta de configuração:  " + glo_.PastaConfiguracao);
  ui.ShowStatus("Pasta local:            " + glo_.PastaLocal);
  ui.ShowStatus("Identificação:          " + glo_.IdInstalacao);
  ui.ShowStatus(inicializacao_.Mudou() ? "Verificação diária feita agora."
                                       : "Verificação diária já feita hoje.");
  AbreManutencao();
  util_.Encerra(0, "");
}

void Programa::AbreManutencao() {
  if (!janelas_ || linha_.Numero("automatico") != 0 || glo_.ModoServico) return;
  util_.MostraMensagem(kManutencaoIndisponivel, kTituloManutencao, ui::Icon::kInformation);
}

}  // namespace tabwarden
