// Skyfetch: updates the family's systems installed in one system folder.
// This entry point picks the Autoupdate window's backend (the Qt window on
// Linux, the native one on Windows, when the run is displayed and a display
// exists; the terminal otherwise), wires
// the real machine into the run's steps, and runs it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/env.h"
#include "platform/process.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "platform/system_services.h"
#include "runtime/globais.h"
#include "runtime/linha_comando.h"
#include "runtime/utilitario.h"
#include "ui/console/autoupdate_window.h"
#include "ui/console_ui.h"
#include "updater/autoatualizacao.h"
#include "updater/etapas_instalacao.h"
#include "updater/programa_skyfetch.h"
#include "updater/reinicia_monitor.h"
#include "updater/sistemas_instalados.h"
#include "updater/uso_skyfetch.h"

#ifdef SKYFETCH_QT
#include <QApplication>

#include "ui/qt/autoupdate_window.h"
#include "ui/qt/qt_ui.h"
#endif

#ifdef SKYFETCH_WIN32
#include "ui/win32/autoupdate_window.h"
#include "ui/win32/win32_ui.h"
#endif

int main(int argc, char** argv) {
  const std::vector<std::string> chamada = platform::ProgramArguments(argc, argv);
  const std::vector<std::string> argumentos(chamada.begin() + 1, chamada.end());
  // Asked for its usage, it prints it and touches nothing.
  if (updater::PedeAjuda(argumentos)) {
    std::fputs(updater::TextoUso().c_str(), stdout);
    return 0;
  }
  const runtime::LinhaDeComando linha = runtime::LeLinhaDeComando(argumentos);
  // The one way below to the machine: files, clock and system services.
  platform::RealEnv machine;
  platform::Env& env = machine.env();
  platform::Clock& clock = env.clock;
  platform::SystemServices& servicos = env.system;
  runtime::Globais glo;
  glo.Sistema = "Skyfetch";
  glo.CaminhoPrograma = chamada[0];

  std::unique_ptr<ui::Ui> ui;
  std::unique_ptr<updater::AutoupdateView> janela;
  const std::string display = linha.Valor("display");
  const bool exibida = display.empty() || display.front() == '1';
  const bool janelas = exibida && linha.Numero("svc") != 1 && linha.Numero("versao") != 1 &&
                       platform::DisplayAvailable();
#ifdef SKYFETCH_QT
  std::unique_ptr<QApplication> app;
  if (janelas) {
    app = std::make_unique<QApplication>(argc, argv);
    ui = std::make_unique<ui::qt::QtUi>(clock);
    janela = std::make_unique<ui::qt::QtAutoupdateView>();
  }
#endif
#ifdef SKYFETCH_WIN32
  if (janelas) {
    ui = std::make_unique<ui::win32::Win32Ui>(clock);
    janela = std::make_unique<ui::win32::Win32AutoupdateView>();
  }
#endif
  if (!ui) {
    ui = std::make_unique<ui::ConsoleUi>(clock);
    janela = std::make_unique<ui::console::ConsoleAutoupdateView>(*ui);
  }

  runtime::Utilitario util(glo, env, *ui);
  updater::AmbienteSkyfetch ambiente{
      glo,
      util,
      clock,
      *ui,
      *janela,
      platform::ExecutablePath(),
      platform::CurrentDirectory(),
      [&](const updater::ParametrosSkyfetch& parametros, updater::UpdateServiceClient& servico,
          updater::SessionStatus& status) {
        return updater::AtualizaSkyfetchReal(parametros, glo, util, clock, servico, status);
      },
      [&](const updater::ParametrosSkyfetch& parametros) {
        return updater::TerminaInstalacao(parametros, util, platform::ExecutablePath());
      },
      [&](const updater::ParametrosSkyfetch& parametros, updater::UpdateServiceClient& servico,
          updater::SessionStatus& status, const std::string& nome_exibicao, int log) {
        return updater::CriaEtapasInstalacao(parametros, glo, util, clock, servico, status,
                                             nome_exibicao, log);
      },
      [&](const updater::ParametrosSkyfetch& parametros) {
        updater::ReiniciaMonitor(parametros, glo, util, servicos);
      }};
  return updater::ProgramaSkyfetch(ambiente, linha).Executa();
}
