// Tabwarden: checks an installation at start-up and maintains its tables.
// This entry point picks the windows (Qt on Linux, native on Windows) or the
// console (the Ui and the views of the large windows), wires the real
// machine, the launcher, the version guard and record and the conversions
// into the start-up, and runs the program.
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/system_info.h"
#include "platform/system_services.h"
#include "installation/controle_versao.h"
#include "installation/conversoes.h"
#include "maintenance/backup.h"
#include "maintenance/maintenance_view.h"
#include "maintenance/manutencao_tabela.h"
#include "maintenance/manutencao_tabelas.h"
#include "runtime/globais.h"
#include "runtime/lancador.h"
#include "runtime/utilitario.h"
#include "tabwarden/inicializacao.h"
#include "runtime/linha_comando.h"
#include "tabwarden/programa.h"
#include "ui/console/maintenance_window.h"
#include "ui/console/outdated_window.h"
#include "ui/console/subfolder_window.h"
#include "ui/console_ui.h"

#ifdef TABWARDEN_QT
#include <QApplication>

#include "ui/qt/maintenance_window.h"
#include "ui/qt/outdated_window.h"
#include "ui/qt/qt_ui.h"
#include "ui/qt/subfolder_window.h"
#endif

#ifdef TABWARDEN_WIN32
#include "ui/win32/maintenance_window.h"
#include "ui/win32/outdated_window.h"
#include "ui/win32/subfolder_window.h"
#include "ui/win32/win32_ui.h"
#endif

namespace {

// The backend's event loop and small windows, and its views of the large
// windows, all of one backend.
struct Backend {
  std::unique_ptr<ui::Ui> ui;
  std::unique_ptr<installation::OutdatedView> outdated;
  std::unique_ptr<tabwarden::SubfolderWarningView> subfolder_warning;
  std::unique_ptr<maintenance::MaintenanceView> maintenance;
};

// The steps of the shared modules: the version guard and record, and the
// numbered conversions, which start other programs through the launcher.
tabwarden::EtapasExternas Etapas(const runtime::Globais& glo, runtime::Utilitario& util,
                                 platform::Clock& clock, ui::Ui& ui,
                                 const runtime::LinhaDeComando& linha,
                                 runtime::Lancador& lancador, installation::Conversoes& conversoes,
                                 installation::OutdatedView& outdated) {
  tabwarden::EtapasExternas etapas;
  etapas.guarda_versao = [&glo, &util, &clock, &ui, &linha, &lancador,
                          &outdated](installation::Instalacao& instalacao) {
    return installation::ControleVersao(glo, util, clock, ui, instalacao, lancador, outdated)
        .VerificaVersao(linha.Numero("versao") == 1);
  };
  etapas.marca_conversoes_base_nova = [&conversoes](installation::Instalacao&) {
    return conversoes.MarcaBaseNova();
  };
  // A conversion's failure is logged and shown where it happens, and the
  // conversion stays pending for the next start: the start-up goes on.
  etapas.conversoes_anteriores = [&conversoes](installation::Instalacao&) {
    (void)conversoes.TransportaAnteriores();
  };
  etapas.registra_versao = [&glo, &util, &clock, &ui, &lancador,
                            &outdated](installation::Instalacao& instalacao) {
    return installation::ControleVersao(glo, util, clock, ui, instalacao, lancador, outdated)
        .RegistraVersao();
  };
  etapas.executa_conversoes = [&conversoes](installation::Instalacao&) {
    (void)conversoes.ExecutaPendentes();  // see conversoes_anteriores
  };
  return etapas;
}

// The exit code once the maintenance window has closed (tabwarden --help
// lists them). Only an automatic run reports its outcome: 0 every table
// treated without error, 3 tables failed or the run stopped before its end
// (after its summary line), 4 the run could not start (the line says why).
int CodigoDeSaida(maintenance::RunResult resultado, bool automatico) {
  if (!automatico) return 0;
  switch (resultado) {
    case maintenance::RunResult::kFailures:
      return 3;
    case maintenance::RunResult::kNotStarted:
      return 4;
    case maintenance::RunResult::kNone:
    case maintenance::RunResult::kClean:
      break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> chamada = platform::ProgramArguments(argc, argv);
  const runtime::LinhaDeComando linha =
      runtime::LeLinhaDeComando(std::vector<std::string>(chamada.begin() + 1, chamada.end()));
  const int antes = tabwarden::AntesDaInicializacao(
      linha, platform::ParentFolder(platform::ExecutablePath()), std::cout,
      std::cerr);
  if (antes >= 0) return antes;
  // The one way below to the machine: files, clock and system services.
  platform::RealEnv machine;
  platform::Env& env = machine.env();
  platform::Clock& clock = env.clock;
  runtime::Globais glo;
  glo.CaminhoPrograma = chamada[0];

  Backend backend;
#ifdef TABWARDEN_QT
  std::unique_ptr<QApplication> app;
  if (tabwarden::UsaJanelas(linha, tabwarden::TelaPresente())) {
    app = std::make_unique<QApplication>(argc, argv);
    backend.ui = std::make_unique<ui::qt::QtUi>(clock);
    backend.outdated = std::make_unique<ui::qt::QtOutdatedView>();
    backend.subfolder_warning = std::make_unique<ui::qt::QtSubfolderWarningView>();
    backend.maintenance = std::make_unique<ui::qt::QtMaintenanceView>();
  }
#endif
#ifdef TABWARDEN_WIN32
  if (tabwarden::UsaJanelas(linha, tabwarden::TelaPresente())) {
    backend.ui = std::make_unique<ui::win32::Win32Ui>(clock);
    backend.outdated = std::make_unique<ui::win32::Win32OutdatedView>();
    backend.subfolder_warning = std::make_unique<ui::win32::Win32SubfolderWarningView>();
    backend.maintenance = std::make_unique<ui::win32::Win32MaintenanceView>();
  }
#endif
  if (!backend.ui) {
    backend.ui = std::make_unique<ui::ConsoleUi>(clock);
    backend.outdated = std::make_unique<ui::console::ConsoleOutdatedView>();
    backend.subfolder_warning =
        std::make_unique<ui::console::ConsoleSubfolderWarningView>(*backend.ui);
    backend.maintenance = std::make_unique<ui::console::ConsoleMaintenanceView>(*backend.ui);
  }

  runtime::Utilitario util(glo, env, *backend.ui);
  runtime::Lancador lancador(glo, util);
  installation::Conversoes conversoes(
      glo, util, clock,
      [&lancador](std::string_view sistema, std::string_view parametros, bool espera) {
        // The launcher tells its own failures; the conversion then finds
        // its work undone and stays pending.
        (void)lancador.Executa(sistema, parametros, espera);
      },
      linha.Valor("executar"));
  maintenance::ManutencaoTabela etapa(glo, util, clock, lancador, env.files);
  maintenance::Backup backup(glo, util, *backend.ui);
  auto janela_principal = [&] {
    maintenance::ManutencaoTabelas janela(glo, util, clock, *backend.ui, *backend.maintenance,
                                          // The backup shows its own outcome.
                                          etapa, [&backup] { (void)backup.Executa(); },
                                          linha.Numero("automatico"));
    janela.Abre();
    return CodigoDeSaida(janela.run_result(), linha.Numero("automatico") != 0);
  };
  tabwarden::Programa programa(glo, util, clock, *backend.ui, linha, *backend.subfolder_warning,
                               janela_principal,
                               Etapas(glo, util, clock, *backend.ui, linha, lancador, conversoes,
                                      *backend.outdated));
  return programa.Executa();
}
