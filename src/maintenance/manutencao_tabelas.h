// The maintenance window's procedure: the user's choices, the run over the
// chosen folders, the general process that holds the database meanwhile,
// the monitor's signal, the log and the texts of the tables that succeeded
// and failed. Started with automatico other than 0 it reindexes every
// folder unseen and closes by itself.
//
// The tables of a run follow one another without a pause, hidden or shown:
// between two tables the window's events are served ("&Cancelar", repaints)
// and the heartbeat of the general process looks for a stop of the monitor,
// as a timer tick between tables would, without leaving the run idle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coordination/smf.h"
#include "maintenance/lista_tabelas.h"
#include "maintenance/maintenance_view.h"
#include "maintenance/manutencao_tabela.h"
#include "platform/clock.h"
#include "runtime/globais.h"
#include "runtime/utilitario.h"
#include "ui/ui.h"

namespace maintenance {

// How the window's last run ended; an automatic run's exit code comes from it.
enum class RunResult {
  kNone,        // no run was tried
  kClean,       // every table treated without error
  kFailures,    // tables failed, or the run was stopped before its end
  kNotStarted,  // it could not start (the database held, a shutdown asked, no table tool)
};

class ManutencaoTabelas final : public MaintenanceWindowEvents {
 public:
  // etapa treats each table; fazer_backup runs the backup of the button
  // "Fazer um backup do sistema agora". automatico: the command line's
  // number (automatic mode when not 0).
  ManutencaoTabelas(const runtime::Globais& glo, runtime::Utilitario& util, platform::Clock& clock,
                    ui::Ui& ui, MaintenanceView& view, ManutencaoTabela& etapa,
                    std::function<void()> fazer_backup, int automatico);

  // Opens the window and returns when it closes.
  void Abre();

  // What the window shows now (tests look at it between events).
  const MaintenanceScreen& screen() const { return screen_; }
  bool running() const { return executando_; }
  const std::vector<ItemTabela>& itens() const { return itens_; }
  RunResult run_result() const { return run_result_; }

  // MaintenanceWindowEvents
  void OnTypeChosen(int type) override;
  void OnFoldersChosen(EscolhaPastas folders) override;
  void OnYearChosen(const std::string& year) override;
  void OnMonthChosen(const std::string& month) override;
  void OnTableTyped(const std::string& path) override;
  void OnPickTable() override;
  void OnBackup() override;
  void OnRun() override;
  void OnCloseButton() override;
  bool OnCloseRequest() override;

 private:
  // "E&xecutar": the log, the run; the log's end comes with the run's.
  void Executa();
  // The run up to its first tick; false when it was refused.
  bool IniciaExecucao();
  // Fills the work list from the folder choice; false (after its message)
  // when the choice is incomplete.
  bool PreencheLista();
  // Puts back the tables of pasta whose repair was killed midway, and logs it.
  void RetomaReparos(const std::string& pasta);
  // The run's tables back to back, from the timer that "E&xecutar" starts.
  void Tick();
  void TrataTabela(ItemTabela& item);
  // "&Cancelar" takes effect: between two tables only.
  void Interrompe();
  void ConcluiExecucao();
  // A message of the window (none in automatic mode).
  void Aviso(const std::string& texto, const char* caption, bool beep);
  // A run that could not start: in automatic mode, where no message is
  // shown, a line on the terminal says why.
  void NaoIniciada(const std::string& motivo);
  void Mostra();
  std::string TipoEscolhido() const;
  std::string PastaDados() const;

  const runtime::Globais& glo_;
  runtime::Utilitario& util_;
  platform::Clock& clock_;
  ui::Ui& ui_;
  MaintenanceView& view_;
  ManutencaoTabela& etapa_;
  std::function<void()> fazer_backup_;
  const int automatico_;
  // The general process of the current run; a new one per run, so that a
  // refused run does not refuse the next one.
  std::unique_ptr<coordination::Smf> smf_;

  MaintenanceScreen screen_;
  std::vector<ItemTabela> itens_;
  int contador_ = 0;
  int log_ = 0;
  int timer_ = 0;
  int sucessos_ = 0;
  int falhas_ = 0;
  std::string interrupcao_;  // why the run was interrupted; empty when it was not
  bool executando_ = false;
  int execucao_ = 0;                 // runs started, so that a run's loop knows its own
  bool no_tick_ = false;             // a table is being treated
  bool cancelamento_pedido_ = false;  // "&Cancelar" waits for the current table
  int execucao_postada_ = 0;          // the timer of "E&xecutar" posted by automatic mode
  bool fechada_ = false;
  RunResult run_result_ = RunResult::kNone;
};

}  // namespace maintenance
