// The maintenance window: the kind of maintenance and the folders to treat,
// the run's progress and the tables that succeeded and failed. The run, the
// choices and the texts live in maintenance::ManutencaoTabelas; a view only
// shows a MaintenanceScreen and reports what the user does.
// Implemented by ui::qt::QtMaintenanceView (src/ui/qt/maintenance_window.h),
// the terminal's ui::console::ConsoleMaintenanceView
// (src/ui/console/maintenance_window.h) and, in tests,
// maintenance::ScriptedMaintenanceView
// (tests/support/scripted_maintenance_view.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui.h"

namespace maintenance {

// The folder choices, in list order.
enum class EscolhaPastas : int {
  kSelecione = 0,
  kApenasDados = 1,
  kAno = 2,
  kMes = 3,
  kTabela = 4,
  kTodas = 5,
};

// Texts of the window, shown alike by every backend.
inline constexpr const char* kMaintenanceTitle = "Manutenção nas Tabelas do Sistema";
inline constexpr const char* kInformationGroup = "ANTES de Executar a Manutenção";
inline constexpr const char* kCloseScreensPrompt =
    "- Feche todas as telas desse sistema que estejam abertas, nesse computador;";
inline constexpr const char* kCloseOthersPrompt =
    "- Feche esse sistema em todos os outros computadores da rede;";
inline constexpr const char* kBackupButton = "Fazer um backup do sistema agora";
inline constexpr const char* kBackupPrompt =
    "- Faça um Backup da base de dados desse sistema, por precaução.";
inline constexpr const char* kConfigurationGroup = "Configuração da Manutenção";
inline constexpr const char* kTypePrompt = "Tipo de Manutenção:";
inline constexpr const char* kFoldersPrompt = "Executar a manutenção nas tabelas da pasta:";
inline constexpr const char* kYearPrompt = "Ano:";
inline constexpr const char* kMonthPrompt = "Mês:";
inline constexpr const char* kPickTableButton = "&Tabela";
inline constexpr const char* kRunButton = "E&xecutar";
inline constexpr const char* kChosenTablePrompt = "Tabela específica:";
inline constexpr const char* kStatusGroup = "Status";
inline constexpr const char* kSuccessesPrompt = "SUCESSOS:";
inline constexpr const char* kErrorsPrompt = "ERROS:";
inline constexpr const char* kCloseButton = "&Fechar";
inline constexpr const char* kCancelButton = "&Cancelar";
inline constexpr const char* kTypes[] = {"Reindexar", "Fixar/Corrigir"};
inline constexpr const char* kFolderChoices[] = {
    "Selecione...",         "Apenas pasta \"Dados\"", "De um ano específico",
    "De um mês específico", "Uma tabela específica",  "Todas",
};
// The file dialog of "&Tabela".
inline constexpr const char* kPickTableTitle = "Selecione a tabela específica";
inline constexpr const char* kPickTableFilter = "*.tps|*.tps";

// Everything of the window that changes, as the view must show it.
struct MaintenanceScreen {
  int type = 0;  // index into kTypes
  EscolhaPastas folders = EscolhaPastas::kTodas;
  std::vector<std::string> years;   // the year list, ascending
  std::string year;                 // chosen; "" none
  std::vector<std::string> months;  // the month list of the chosen year, ascending
  std::string month;                // chosen; "" none
  std::string table;                // the chosen table's path
  std::string successes;            // lines (CR LF), newest first
  std::string errors;               // lines (CR LF), newest first

  bool configuration_enabled = true;  // the group "Configuração da Manutenção" as a whole
  bool folders_enabled = true;
  bool year_enabled = false;   // the year list and its prompt
  bool month_enabled = false;  // the month list and its prompt
  bool pick_table_enabled = false;

  bool processing_visible = false;
  std::string processing;  // "Processando ...", "Pronto!"
  bool progress_visible = false;
  int progress_maximum = 0;
  int progress = 0;
  std::string close_button = kCloseButton;  // "&Cancelar" while a run goes on
};

// One table of a run as it is done, for backends that print a line per table.
struct TableOutcome {
  std::string table;
  bool ok = true;
  std::string error;  // when not ok
  std::int64_t milliseconds = 0;
  // What was done beyond the key rebuild, for people to know (a repair and
  // where the damaged table was kept, removed records and where they are).
  std::string note;
};

// The end of a run.
struct RunSummary {
  int tables = 0;     // in the work list
  int succeeded = 0;
  int failed = 0;
  bool interrupted = false;  // cancelled, or stopped by the process semaphore
  std::string reason;        // why it was interrupted
  std::string errors;        // the error text as it stands
};

// What the user does in the window. The view calls these from its event
// handling; the window's owner reacts and shows a new screen.
class MaintenanceWindowEvents {
 public:
  virtual ~MaintenanceWindowEvents() = default;
  virtual void OnTypeChosen(int type) = 0;
  virtual void OnFoldersChosen(EscolhaPastas folders) = 0;
  virtual void OnYearChosen(const std::string& year) = 0;
  virtual void OnMonthChosen(const std::string& month) = 0;
  virtual void OnTableTyped(const std::string& path) = 0;
  virtual void OnPickTable() = 0;
  virtual void OnBackup() = 0;
  virtual void OnRun() = 0;
  // "&Fechar", or "&Cancelar" while a run goes on.
  virtual void OnCloseButton() = 0;
  // The window's own close (title bar, Alt+F4): false refuses it.
  virtual bool OnCloseRequest() = 0;
};

class MaintenanceView {
 public:
  virtual ~MaintenanceView() = default;
  // Opens the window, hidden when visible is false; events receives what the
  // user does until Close.
  virtual void Open(MaintenanceWindowEvents& events, bool visible) = 0;
  virtual void Show(const MaintenanceScreen& screen) = 0;
  // The file dialog of "&Tabela"; the file chosen, or "" when cancelled.
  virtual std::string PickTable(const std::string& start) = 0;
  virtual void TableDone(const TableOutcome& outcome) = 0;
  virtual void RunEnded(const RunSummary& summary) = 0;
  virtual void Close() = 0;
  // Size and controls of the window, for its crash marker.
  virtual ui::WindowInfo Info() const = 0;
};

// How long a table took, as every backend shows it: "1,3 s".
std::string DurationText(std::int64_t milliseconds);

// The window as designed: its title and its 27 controls; backends without
// windows report it.
ui::WindowInfo MaintenanceWindowDesign();

}  // namespace maintenance
