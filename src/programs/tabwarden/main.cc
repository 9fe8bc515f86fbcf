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
#include "shared/controle_versao.h"
#include "shared/conversoes.h"
#include "shared/globais.h"
#include "shared/lancador.h"
#include "shared/utilitario.h"
#include "tabwarden/inicializacao.h"
#include "tabwarden/linha_comando.h"
#include "tabwarden/programa.h"
#include "ui/console_ui.h"

#ifdef TABWARDEN_QT
#include <QApplication>

#include "ui/qt/qt_ui.h"
#endif

namespace {

// The steps of the shared modules: the version guard and record, and the
// numbered conversions, which start other programs through the launcher.
tabwarden::EtapasExternas Etapas(shared::Globais& glo, shared::Utilitario& util,
                                 const tabwarden::LinhaDeComando& linha,
                                 shared::Lancador& lancador, shared::Conversoes& conversoes) {
  tabwarden::EtapasExternas etapas;
  etapas.guarda_versao = [&glo, &util, &linha, &lancador](shared::Instalacao& instalacao) {
    shared::ControleVersao(glo, util, instalacao, lancador)
        .VerificaVersao(linha.Numero("versao") == 1);
  };
  etapas.marca_conversoes_base_nova = [&conversoes](shared::Instalacao&) {
    return conversoes.MarcaBaseNova();
  };
  etapas.conversoes_anteriores = [&conversoes](shared::Instalacao&) {
    (void)conversoes.TransportaAnteriores();
  };
  etapas.registra_versao = [&glo, &util, &lancador](shared::Instalacao& instalacao) {
    shared::ControleVersao(glo, util, instalacao, lancador).RegistraVersao();
  };
  etapas.executa_conversoes = [&conversoes](shared::Instalacao&) {
    (void)conversoes.ExecutaPendentes();
  };
  return etapas;
}

}  // namespace

int main(int argc, char** argv) {
  const tabwarden::LinhaDeComando linha =
      tabwarden::LeLinhaDeComando(std::vector<std::string>(argv + 1, argv + argc));
  const int antes = tabwarden::AntesDaInicializacao(
      linha, shared::Utilitario::PastaDoArquivo(platform::ExecutablePath()), std::cout,
      std::cerr);
  if (antes >= 0) return antes;
  platform::SystemClock clock;
  platform::RealSystemServices servicos;
  shared::Globais glo;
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

  shared::Utilitario util(glo, clock, *ui);
  shared::Lancador lancador(glo, util);
  shared::Conversoes conversoes(
      glo, util,
      [&lancador](std::string_view sistema, std::string_view parametros, bool espera) {
        (void)lancador.Executa(sistema, parametros, espera);
      },
      linha.Valor("executar"));
  tabwarden::Programa programa(glo, util, linha, janelas, tabwarden::AcoesReais(servicos),
                               Etapas(glo, util, linha, lancador, conversoes));
  programa.Executa();
}
