// One run of Skyfetch from its command line to its end: the start-up and its
// ways of ending early (the own version file, a newer Skyfetch, a system
// folder off a fixed drive, no system found, the end of a self-update, the
// temporary copy), the registration as the general process, the Autoupdate
// window with the session inside it, and the session's end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/linha_comando.h"
#include "runtime/utilitario.h"
#include "ui/ui.h"
#include "updater/autoupdate_view.h"
#include "updater/parametros_skyfetch.h"
#include "updater/sessao_atualizacao.h"
#include "updater/sistemas_instalados.h"
#include "updater/update_service_client.h"

namespace updater {

// What a run needs from the program around it. The steps of the
// self-update and of the installation get the run's state when they are
// made, after the start-up has resolved it.
struct AmbienteSkyfetch {
  runtime::Globais& glo;
  runtime::Utilitario& util;
  platform::Clock& clock;
  ui::Ui& ui;
  AutoupdateView& janela;
  std::string executavel;    // the running executable's path
  std::string pasta_atual;   // the current directory at the start
  // Replaces Skyfetch when the service offers a newer one; ends the
  // program when it started it, else goes on.
  std::function<runtime::Fim(const ParametrosSkyfetch&, UpdateServiceClient&, SessionStatus&)>
      atualiza_skyfetch;
  // The copy started by a self-update puts itself in place of the system
  // folder's Skyfetch and starts it; ends the program.
  std::function<runtime::Fim(const ParametrosSkyfetch&)> termina_instalacao;
  // The fetching and installing steps of a session, showing their work
  // through its status.
  std::function<std::unique_ptr<EtapasInstalacao>(const ParametrosSkyfetch&, UpdateServiceClient&,
                                                  SessionStatus&, const std::string& nome_exibicao,
                                                  int log)>
      cria_etapas;
  // Starts the monitor again as it ran before the installation closed it.
  std::function<void(const ParametrosSkyfetch&)> reinicia_monitor;
};

// Whether the running executable sits in the system folder itself (folder
// names compared without letter case): then it must work from a copy.
bool IniciadoDaPastaOriginal(std::string_view executavel, std::string_view pasta_original);

// The command line the temporary copy is started with, after its path.
std::string ParametrosCopiaTemporaria(const ParametrosSkyfetch& p);

// The log's first line of a run: version, computer and user, display, manual.
std::string LinhaInicioLog(const ParametrosSkyfetch& p, const runtime::Globais& glo);

class ProgramaSkyfetch {
 public:
  ProgramaSkyfetch(AmbienteSkyfetch ambiente, const runtime::LinhaDeComando& linha);

  // Runs to the end: the run's exit code.
  int Executa();

 private:
  // The start-up's first steps: the log, the names, the folders.
  void ResolvePastas();
  // The public keys whose signatures the session trusts; the log says when
  // there is none (the lists then go unverified) and which keys it ignored.
  void LeChaves();
  // Ends the run when no session is to run: the own version file, a newer
  // Skyfetch, a system folder off a fixed drive, no system, the end of a
  // self-update, a start from the system folder.
  runtime::Fim EncerraSemSessao(UpdateServiceClient& servico);
  // Works from a copy in the update folder: replaces the copy, starts it
  // with this run's parameters and ends.
  runtime::Fim CopiaTemporaria();
  void PreencheComponentes();
  runtime::Fim Encerra(int codigo);

  AmbienteSkyfetch a_;
  std::string texto_linha_;
  ParametrosSkyfetch p_;
  int log_ = 0;
  SistemasInstalados sistemas_;
};

}  // namespace updater
