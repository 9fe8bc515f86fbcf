/*
 * Prints the maintenance window's progress as plain lines through the Ui. TableLine formats each
 * finished table and SummaryLines the end of a run. Open, for a visible window, prints why choices
 * cannot be made here and presses the close button at once.
 */
#include "ui/console/maintenance_window.h"

namespace ui::console {

namespace {

constexpr const char* kNeedsDisplay =
    "A manutenção das tabelas precisa de uma tela para as suas escolhas. Sem tela, use "
    "automatico=1: reindexa todas as pastas e termina sozinha.";

}  // namespace

std::string TableLine(const maintenance::TableOutcome& outcome) {
  // Both prefixes are six characters wide, so the table names line up.
  std::string line = outcome.ok ? "OK    " : "FALHA ";
  line += outcome.table;
  if (!outcome.ok) line += ": " + outcome.error;
  line += " (" + maintenance::DurationText(outcome.milliseconds) + ")";
  if (!outcome.note.empty()) line += " - " + outcome.note;
  return line;
}

std::string SummaryLines(const maintenance::RunSummary& summary) {
  std::string text = "Manutenção das tabelas: " + std::to_string(summary.tables) +
                     " tabela(s), " + std::to_string(summary.succeeded) + " com sucesso, " +
                     std::to_string(summary.failed) + " com falha";
  // For example, 3 tables with 2 succeeded and 1 failed gives "... 3 tabela(s), 2 com sucesso, 1
  // com falha.".
  if (summary.interrupted) text += "; interrompida antes do fim: " + summary.reason;
  return text + ".";
}

void ConsoleMaintenanceView::Open(maintenance::MaintenanceWindowEvents& events, bool visible) {
  // A window opened without being visible is let through; only a visible one, meant for a person,
  // is refused.
  if (!visible) return;
  ui_.ShowStatus(kNeedsDisplay);
  // Calling the close event right away ends the window from inside Open.
  events.OnCloseButton();
}

void ConsoleMaintenanceView::TableDone(const maintenance::TableOutcome& outcome) {
  ui_.ShowStatus(TableLine(outcome));
}

void ConsoleMaintenanceView::RunEnded(const maintenance::RunSummary& summary) {
  ui_.ShowStatus(SummaryLines(summary));
}

}  // namespace ui::console
