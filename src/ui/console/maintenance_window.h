// The maintenance window on a terminal, for automatic runs where there is
// no display (a server at night): one status line per table as it is done
// and a summary at the end. Choosing folders needs the window; opened for a
// person, it says so and closes at once.
#pragma once

#include "maintenance/maintenance_view.h"
#include "ui/ui.h"

namespace ui::console {

class ConsoleMaintenanceView final : public maintenance::MaintenanceView {
 public:
  explicit ConsoleMaintenanceView(Ui& ui) : ui_(ui) {}

  void Open(maintenance::MaintenanceWindowEvents& events, bool visible) override;
  void Show(const maintenance::MaintenanceScreen&) override {}
  std::string PickTable(const std::string&) override { return ""; }
  void TableDone(const maintenance::TableOutcome& outcome) override;
  void RunEnded(const maintenance::RunSummary& summary) override;
  void Close() override {}
  ui::WindowInfo Info() const override { return maintenance::MaintenanceWindowDesign(); }

 private:
  Ui& ui_;
};

// The line of one table: "OK    " or "FALHA " + the table (+ ": " + the
// failure) + its time.
std::string TableLine(const maintenance::TableOutcome& outcome);
// The summary of a run.
std::string SummaryLines(const maintenance::RunSummary& summary);

}  // namespace ui::console
