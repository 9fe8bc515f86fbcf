// Tabwarden: checks an installation at start-up and maintains its tables.
// This entry point picks the windows or the console, wires the real machine,
// the launcher, the version guard and record and the conversions into the
// start-up, and runs the program.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/system_info.h"
#include "platform/system_services.h"
#include "installation/controle_versao.h"
#include "installation/conversoes.h"
#include "runtime/globais.h"
#include "runtime/lancador.h"
#include "runtime/utilitario.h"
#include "tabwarden/inicializacao.h"
#include "tabwarden/linha_comando.h"
#include "tabwarden/programa.h"
#include "ui/console_ui.h"

#ifdef TABWARDEN_QT
#include <QApplication>

#include "platform/path.h"
#include "ui/qt/qt_ui.h"
#endif

namespace {

// The steps of the shared modules: the version guard and record, and the
// numbered conversions, which start other programs through the launcher.
tabwarden::EtapasExternas Etapas(const runtime::Globais& glo, runtime::Utilitario& util,
                                 platform::Clock& clock, ui::Ui& ui,
                                 const tabwarden::LinhaDeComando& linha,
                                 runtime::Lancador& lancador, installation::Conversoes& conversoes) {
  tabwarden::EtapasExternas etapas;
  etapas.guarda_versao = [&glo, &util, &clock, &ui, &linha, &lancador](installation::Instalacao& instalacao) {
    installation::ControleVersao(glo, util, clock, ui, instalacao, lancador)
        .VerificaVersao(linha.Numero("versao") == 1);
  };
  etapas.marca_conversoes_base_nova = [&conversoes](installation::Instalacao&) {
    return conversoes.MarcaBaseNova();
  };
  etapas.conversoes_anteriores = [&conversoes](installation::Instalacao&) {
    (void)conversoes.TransportaAnteriores();
  };
  etapas.registra_versao = [&glo, &util, &clock, &ui, &lancador](installation::Instalacao& instalacao) {
    installation::ControleVersao(glo, util, clock, ui, instalacao, lancador).RegistraVersao();
  };
  etapas.executa_conversoes = [&conversoes](installation::Instalacao&) {
    (void)conversoes.ExecutaPendentes();
  };
  return etapas;
}

}  // namespace

int main(int argc, char** argv) {
  const tabwarden::LinhaDeComando linha =
      tabwarden::LeLinhaDeComando(std::vector<std::string>(argv + 1, argv + argc));
  const int antes = tabwarden::AntesDaInicializacao(
      linha, platform::ParentFolder(platform::ExecutablePath()), std::cout,
      std::cerr);
  if (antes >= 0) return antes;
  platform::SystemClock clock;
  platform::RealSystemServices servicos;
  runtime::Globais glo;
  glo.CaminhoPrograma = argv[0];

  std::unique_ptr<ui::Ui> ui;
  bool janelas = false;
#ifdef TABWARDEN_QT
  std::unique_ptr<QApplication> app;
  if (tabwarden::UsaJanelas(linha, tabwarden::TelaPresente())) {
    janelas = true;
    app = std::make_unique<QApplication>(argc, argv);
    ui = std::make_unique<ui::qt::QtUi>(clock);
  }
#endif
  if (!ui) ui = std::make_unique<ui::ConsoleUi>(clock);

  runtime::Utilitario util(glo, clock, *ui);
  runtime::Lancador lancador(glo, util);
  installation::Conversoes conversoes(
      glo, util, clock,
      [&lancador](std::string_view sistema, std::string_view parametros, bool espera) {
        (void)lancador.Executa(sistema, parametros, espera);
      },
      linha.Valor("executar"));
  tabwarden::Programa programa(glo, util, clock, *ui, linha, janelas, tabwarden::AcoesReais(servicos),
                               Etapas(glo, util, clock, *ui, linha, lancador, conversoes));
  programa.Executa();
}
