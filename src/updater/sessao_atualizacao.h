// One update session of Skyfetch and its end: the ordered steps from the
// installed systems to the installation, each shown as a status line, and
// what is undone and started again afterwards. Every failure ends the
// session, never the process; the status list and the message under it tell
// why.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coordination/smf.h"
#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "updater/autoupdate_progress.h"
#include "updater/parametros_skyfetch.h"
#include "updater/sistemas_instalados.h"
#include "updater/update_service_client.h"

namespace updater {

// How the installing steps ended.
enum class ResultadoInstalacao {
  kInstalado,     // every marked system is in place
  kInterrompido,  // the process semaphore refused; nothing more to show
  kFalhou,        // a step failed; its lines tell why, the failure is still to be marked
};

// The steps that fetch and install the components of the systems the
// session marked. The session decides the order and the status lines around
// them; these do the work.
class EtapasInstalacao {
 public:
  virtual ~EtapasInstalacao() = default;
  // Reads the system's component list, from its staging folder or from the
  // download servers, into the current components.
  virtual void ObtemListaComponentes(Qsys& sistema) = 0;
  // How many components the current list names.
  virtual std::size_t ComponentesListados() const = 0;
  // Makes every listed component present in the staging folder; how many are.
  virtual std::size_t BaixaComponentes(Qsys& sistema) = 0;
  // Waits until every program file of the system folder can be replaced;
  // false after the last attempt (its status lines tell why).
  virtual bool TestaAcessoExclusivo() = 0;
  // Finishes or undoes an installing pass that a crash broke off; false,
  // with the reason in *mensagem, when the system folder stays mixed.
  virtual bool RetomaPasseInterrompido(std::string* mensagem) = 0;
  // The checking pass, then the installing pass, over the marked and staged
  // systems. continua is the session's heartbeat.
  // *mensagem gets the reason of a failure.
  virtual ResultadoInstalacao InstalaSistemas(std::vector<Qsys>& qsys,
                                              const std::function<bool()>& continua,
                                              std::string* mensagem) = 0;
};

// What the session works with; all of it outlives the session.
struct ContextoSessao {
  const ParametrosSkyfetch& parametros;
  const runtime::Globais& glo;
  runtime::Utilitario& util;
  platform::Clock& clock;
  coordination::Smf& semaforo;
  SistemasInstalados& sistemas;
  UpdateServiceClient& servico;
  AutoupdateProgress& progresso;
  int log;  // the "Autoupdate" log's number
  // Makes the fetching and installing steps, which show their work through
  // the session.
  std::function<std::unique_ptr<EtapasInstalacao>(SessionStatus&)> cria_etapas;
  // Starts the monitor again after the installation asked it to close.
  std::function<void()> reinicia_monitor;
};

class SessaoSkyfetch final : public SessionStatus {
 public:
  explicit SessaoSkyfetch(ContextoSessao contexto);

  // The session's steps, in order, until one ends it.
  void SessaoAtualizacao();
  // After the session, however it ended: the closing lines, the
  // unregistration and the signals, the monitor, the message, the window's
  // end and, in local mode, the program that asked for the installation.
  void FimSessao();

  // SessionStatus: the window's status list.
  void AdicionaStatus(const std::string& text, bool new_line) override;
  void MostraStatus(const std::string& text) override;
  // "*** Falhou ***" on the last line, and nothing more is installed.
  void MarcaFalha() override;
  void OnDownloaded(const DownloadReport& report) override;

  // Quorvist records the date of the last update; the session is finished.
  void RegistraAtualizacao();

  bool finalizado() const { return finalizado_; }
  bool monitor_fechado() const { return monitor_fechado_; }
  const std::string& mensagem() const { return mensagem_; }

 private:
  // The heartbeat between steps: false when the session must end now.
  bool Continua();
  // An installing pass that a crash broke off is finished or undone
  // before anything else; false ends the session.
  bool RetomaInstalacao();
  void LocalizaSistemas();
  bool ConsultaVersoes();
  // Marks the systems to update; how many.
  int MarcaSistemas();
  bool BaixaSistemas();
  bool Instala();
  // Starts the program that asked for a local installation again.
  void ReiniciaSolicitante();
  void DefineMensagem(const std::string& texto);

  ContextoSessao c_;
  std::unique_ptr<EtapasInstalacao> etapas_;
  bool finalizado_ = false;
  bool monitor_fechado_ = false;
  std::string mensagem_;  // shown under the list when the session ends
  std::string ultimo_status_;  // the current-activity line as last shown
};

}  // namespace updater
