// The maintenance window on a terminal: a line per table and the summary,
// and, opened for a person, the advice to run it automatically.
#include "ui/console/maintenance_window.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/fake_clock.h"
#include "ui/console_ui.h"

namespace ui::console {
namespace {

// Counts the closes asked for.
class CloseCounter final : public maintenance::MaintenanceWindowEvents {
 public:
  void OnTypeChosen(int) override {}
  void OnFoldersChosen(maintenance::EscolhaPastas) override {}
  void OnYearChosen(const std::string&) override {}
  void OnMonthChosen(const std::string&) override {}
  void OnTableTyped(const std::string&) override {}
  void OnPickTable() override {}
  void OnBackup() override {}
  void OnRun() override {}
  void OnCloseButton() override { ++closes; }
  // Closing is always allowed here, so only OnCloseButton changes the count.
  bool OnCloseRequest() override { return true; }
  int closes = 0;
};

TEST(ConsoleMaintenanceViewTest, PrintsALinePerTableAndTheSummary) {
  platform::FakeClock clock(1, 1);
  std::istringstream in;
  std::ostringstream out;
  // With no terminal, and with Open's visible flag false below, the table lines and the summary
  // still reach out.
  ConsoleUi console(clock, in, out, /*terminal=*/false);
  ConsoleMaintenanceView view(console);
  CloseCounter events;

  view.Open(events, false);  // automatic: hidden, nothing said, not closed
  EXPECT_EQ(events.closes, 0);
  // Durations are given in milliseconds and printed in seconds with a decimal comma, as the
  // expected text shows: 1234 becomes 1,2 s and 80 becomes 0,0 s.
  view.TableDone({"/d/Dados/NFe.tps", true, "", 1234,
                  "reparada; a tabela danificada foi guardada como /d/Dados/NFe.tps.001"});
  view.TableDone({"/d/Dados/CTe.tps", false, "Necessário fixar/corrigir", 80});
  maintenance::RunSummary summary;
  summary.tables = 5;
  summary.succeeded = 1;
  summary.failed = 1;
  summary.interrupted = true;
  summary.reason = "O servidor está desligado";
  // The summary prints the counts it is given, here 5 tables although only two were reported, and
  // adds the reason after "interrompida antes do fim".
  view.RunEnded(summary);
  EXPECT_EQ(out.str(),
            "OK    /d/Dados/NFe.tps (1,2 s) - reparada; a tabela danificada foi guardada como "
            "/d/Dados/NFe.tps.001\n"
            "FALHA /d/Dados/CTe.tps: Necessário fixar/corrigir (0,0 s)\n"
            "Manutenção das tabelas: 5 tabela(s), 1 com sucesso, 1 com falha; interrompida antes "
            "do fim: O servidor está desligado.\n");

  std::ostringstream out2;
  ConsoleUi console2(clock, in, out2, /*terminal=*/true);
  ConsoleMaintenanceView interactive(console2);
  // Opened visible on a terminal, the view prints its advice and asks to close at once, which
  // raises closes from 0 to 1.
  interactive.Open(events, true);
  EXPECT_EQ(events.closes, 1);
  EXPECT_NE(out2.str().find("automatico=1"), std::string::npos) << out2.str();
}

}  // namespace
}  // namespace ui::console
