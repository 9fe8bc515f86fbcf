// Tabwarden: checks an installation at start-up and maintains its tables.
// This entry point picks the windows or the console, wires the real machine
// and the start-up steps of the shared modules, and runs the program.
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/system_services.h"
#include "shared/globais.h"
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

// The steps other modules of the installation carry out.
tabwarden::EtapasExternas Etapas(shared::Globais& glo, shared::Utilitario& util,
                                 const tabwarden::LinhaDeComando& linha) {
  (void)glo;
  (void)util;
  (void)linha;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const tabwarden::LinhaDeComando linha =
      tabwarden::LeLinhaDeComando(std::vector<std::string>(argv + 1, argv + argc));
  platform::SystemClock clock;
  platform::RealSystemServices servicos;
  shared::Globais glo;
  glo.CaminhoPrograma = argv[0];

  std::unique_ptr<ui::Ui> ui;
#ifdef TABWARDEN_QT
  std::unique_ptr<QApplication> app;
  if (tabwarden::UsaJanelas(linha, tabwarden::TelaPresente())) {
    app = std::make_unique<QApplication>(argc, argv);
    ui = std::make_unique<ui::qt::QtUi>(clock);
  }
#endif
  if (!ui) ui = std::make_unique<ui::ConsoleUi>(clock);

  shared::Utilitario util(glo, clock, *ui);
  tabwarden::Programa programa(glo, util, linha, tabwarden::AcoesReais(servicos),
                               Etapas(glo, util, linha));
  programa.Executa();
}
